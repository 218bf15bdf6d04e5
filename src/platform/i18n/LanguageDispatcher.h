#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTranslator>
#include <memory>

namespace norva::i18n {

// Switches every linked window's language at once. Languages are numbered from 1 in the order
// given; index 1 is the language the texts are written in. Other languages come from compiled
// Qt Linguist catalogues (":/i18n/<prefix>_<code>.qm"); installing one makes Qt send a
// LanguageChange event to every window, which retranslates itself.
class LanguageDispatcher : public QObject
{
    Q_OBJECT
public:
    struct Language
    {
        QString name;   // "Portuguese"
        QString code;   // "pt", "es", "en"
    };

    explicit LanguageDispatcher(QObject *parent = nullptr);
    ~LanguageDispatcher() override;

    void setLanguages(const QList<Language> &languages) { m_languages = languages; }
    QList<Language> languages() const { return m_languages; }
    void setCataloguePrefixes(const QStringList &prefixes) { m_prefixes = prefixes; }

    int activeLanguage() const { return m_active; }
    // An index outside the list falls back to 1.
    void setActiveLanguage(int index);

signals:
    void activeLanguageChanged(int index);

private:
    void removeTranslators();

    QList<Language> m_languages;
    QStringList m_prefixes;
    int m_active = 1;
    std::vector<std::unique_ptr<QTranslator>> m_installed;
};

// Translates the widget toolkit's own texts (dialog buttons, context menus) from the optional
// localizer file: an INI file with one section per language, each holding source=translation
// lines; the section at the given index (0-based; a file with one section keeps it) is used.
class Localizer : public QTranslator
{
    Q_OBJECT
public:
    explicit Localizer(QObject *parent = nullptr);

    // Throws std::runtime_error when the file cannot be read.
    void loadFromFile(const QString &path);
    QStringList languages() const { return m_sections; }
    void selectLanguage(int index);
    int selectedLanguage() const { return m_selected; }

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return m_current.isEmpty(); }

private:
    QStringList m_sections;
    QList<QHash<QString, QString>> m_tables;
    QHash<QString, QString> m_current;
    int m_selected = -1;
};

} // namespace norva::i18n
