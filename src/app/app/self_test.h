#pragma once
// `lunkerlog --self-test`: loads the QML module and every screen offscreen against a temporary
// library with in-memory stores, and reports each failure. Returns the process exit code.

class QGuiApplication;

int runSelfTest(QGuiApplication &app);
