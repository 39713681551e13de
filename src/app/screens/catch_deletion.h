#pragma once
// Deleting a catch from a screen, the same way everywhere: "Delete catch?" naming the catch; on
// "Delete" the catch is removed and a snackbar offers "Undo", which puts the same catch (same id)
// back. Each step is logged under `tag`. Nothing is deleted when `screen` has gone by the time the
// question is answered.

#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include "models/catch.h"

class CatchNotifier;
class Prompts;

QCoro::Task<void> confirmAndDeleteCatch(QPointer<QObject> screen, QPointer<Prompts> prompts,
                                        QPointer<CatchNotifier> catches, Catch doomed, QString tag);
