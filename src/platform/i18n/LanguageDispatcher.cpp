/*
 * Switches the application's language by installing Qt translators, and provides a translator fed
 * from an INI-style file. LanguageDispatcher owns the translators it installs and removes them
 * before loading another language's catalogues. Localizer parses every section when loading, and
 * selectLanguage() must then copy one section into the map that translate() reads.
 */
#include "LanguageDispatcher.h"

#include <QCoreApplication>
#include <QFile>
#include <stdexcept>

namespace norva::i18n {

LanguageDispatcher::LanguageDispatcher(QObject *parent) : QObject(parent)
{
    m_languages = {{QStringLiteral("Portuguese"), QStringLiteral("pt")},
                   {QStringLiteral("Spanish"), QStringLiteral("es")},
                   {QStringLiteral("English"), QStringLiteral("en")}};
}

LanguageDispatcher::~LanguageDispatcher()
{
    // The application holds only pointers to installed translators, so they are taken out before
    // the vector frees them.
    removeTranslators();
}

void LanguageDispatcher::removeTranslators()
{
    for (auto &t : m_installed)
        QCoreApplication::removeTranslator(t.get());
    m_installed.clear();
}

void LanguageDispatcher::setActiveLanguage(int index)
{
    if (index < 1 || index > m_languages.size())
        index = 1;
    // A non-base language with nothing installed is loaded again, for example once catalogue
    // prefixes are set.
    if (index == m_active && (index == 1 || !m_installed.empty()))
        return;
    removeTranslators();
    m_active = index;
    if (index > 1) {
        const QString code = m_languages.at(index - 1).code;
        for (const QString &prefix : m_prefixes) {
            auto t = std::make_unique<QTranslator>();
            // A catalogue that fails to load is skipped without error; with three prefixes and one
            // missing, two translators are installed.
            if (t->load(QStringLiteral(":/i18n/%1_%2.qm").arg(prefix, code))) {
                QCoreApplication::installTranslator(t.get());
                m_installed.push_back(std::move(t));
            }
        }
    }
    emit activeLanguageChanged(m_active);
}

Localizer::Localizer(QObject *parent) : QTranslator(parent) {}

void Localizer::loadFromFile(const QString &path)
{
    QFile f(path);
    // Thrown before anything is cleared, so the previously loaded sections survive a failed load.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(QStringLiteral("Cannot read %1: %2").arg(path, f.errorString()).toStdString());
    m_sections.clear();
    m_tables.clear();
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            m_sections << line.mid(1, line.size() - 2).trimmed();
            m_tables.append(QHash<QString, QString>());
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // A line without '=', one starting with it, or one before the first section header is
        // ignored; a repeated key keeps its last value.
        if (eq <= 0 || m_tables.isEmpty())
            continue;
        m_tables.last().insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    m_current.clear();
    m_selected = -1;
}

void Localizer::selectLanguage(int index)
{
    if (m_tables.isEmpty())
        return;
    if (index < 0 || index >= m_tables.size())
        index = m_tables.size() == 1 ? 0 : qBound(0, index, int(m_tables.size()) - 1);
    m_selected = index;
    m_current = m_tables.at(index);
}

QString Localizer::translate(const char *, const char *sourceText, const char *, int) const
{
    if (!sourceText)
        return QString();
    // A missing text gives an empty string, which Qt treats as no translation, falling back to the
    // source text.
    return m_current.value(QString::fromUtf8(sourceText));
}

} // namespace norva::i18n
