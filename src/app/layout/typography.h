#pragma once
// `Typography`: the Material 3 type scale every screen uses (`font: Typography.bodyLarge`).
// Roboto when the system has it, else the platform's UI font.

#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class Typography : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString family READ family CONSTANT)
    Q_PROPERTY(QFont displaySmall READ displaySmall CONSTANT)
    Q_PROPERTY(QFont brandTitle READ brandTitle CONSTANT)
    Q_PROPERTY(QFont headlineMedium READ headlineMedium CONSTANT)
    Q_PROPERTY(QFont headlineSmall READ headlineSmall CONSTANT)
    Q_PROPERTY(QFont titleLarge READ titleLarge CONSTANT)
    Q_PROPERTY(QFont titleMedium READ titleMedium CONSTANT)
    Q_PROPERTY(QFont titleSmall READ titleSmall CONSTANT)
    Q_PROPERTY(QFont bodyLarge READ bodyLarge CONSTANT)
    Q_PROPERTY(QFont bodyMedium READ bodyMedium CONSTANT)
    Q_PROPERTY(QFont bodySmall READ bodySmall CONSTANT)
    Q_PROPERTY(QFont labelLarge READ labelLarge CONSTANT)
    Q_PROPERTY(QFont labelMedium READ labelMedium CONSTANT)
    Q_PROPERTY(QFont labelSmall READ labelSmall CONSTANT)
    Q_PROPERTY(QFont monospace READ monospace CONSTANT)
    Q_PROPERTY(QFont monospaceSmall READ monospaceSmall CONSTANT)

public:
    explicit Typography(QObject *parent = nullptr);
    // Makes the type scale's family the application's default font, so text that sets only a
    // size matches the rest.
    static void applyApplicationFont();

    QString family() const { return m_family; }
    QFont displaySmall() const { return make(36, QFont::Normal, 0); }
    // The application's name set as a wordmark (the sign-in screen).
    QFont brandTitle() const { return make(32, QFont::Medium, 0); }
    QFont headlineMedium() const { return make(28, QFont::Normal, 0); }
    QFont headlineSmall() const { return make(24, QFont::Normal, 0); }
    QFont titleLarge() const { return make(22, QFont::Normal, 0); }
    QFont titleMedium() const { return make(16, QFont::Medium, 0.15); }
    QFont titleSmall() const { return make(14, QFont::Medium, 0.1); }
    QFont bodyLarge() const { return make(16, QFont::Normal, 0.5); }
    QFont bodyMedium() const { return make(14, QFont::Normal, 0.25); }
    QFont bodySmall() const { return make(12, QFont::Normal, 0.4); }
    QFont labelLarge() const { return make(14, QFont::Medium, 0.1); }
    QFont labelMedium() const { return make(12, QFont::Medium, 0.5); }
    QFont labelSmall() const { return make(11, QFont::Medium, 0.5); }
    // Paths and other text read character by character.
    QFont monospace() const { return makeMonospace(14); }
    QFont monospaceSmall() const { return makeMonospace(13); }

private:
    QFont make(int pixelSize, QFont::Weight weight, qreal letterSpacing) const;
    static QFont makeMonospace(int pixelSize);
    QString m_family;
};
