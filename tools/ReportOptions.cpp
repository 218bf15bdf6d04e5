/*
 * Turns the report options of a parsed CommandLine into MovimentacaoParametros. valueOptions and
 * flags are the lists a CommandLine is built with. parse then reads each option through one of
 * three helpers, which check its text and raise UsageError naming the option, and supplies a
 * default when the option is absent.
 */
#include "ReportOptions.h"

#include "Command.h"

#include <QDate>

namespace norva::tools {

// Includes db and out, so a verb that builds its CommandLine from these lists accepts them too.
const QStringList ReportOptions::valueOptions{
    QStringLiteral("db"),        QStringLiteral("company"),      QStringLiteral("from"),
    QStringLiteral("to"),        QStringLiteral("base"),         QStringLiteral("manifest"),
    QStringLiteral("family"),    QStringLiteral("product"),      QStringLiteral("mix"),
    QStringLiteral("country"),   QStringLiteral("chamber"),      QStringLiteral("break-family"),
    QStringLiteral("break-chamber"), QStringLiteral("without-trace"), QStringLiteral("manifest-view"),
    QStringLiteral("out"),
};

const QStringList ReportOptions::flags{QStringLiteral("manifest-mode"), QStringLiteral("use-mix")};

namespace {

QDate dateOption(const CommandLine &cl, const QString &name, const QDate &fallback)
{
    if (!cl.isSet(name))
        return fallback;
    // Day, month, then a four-digit year, each with the leading zeros the format asks for.
    const QDate d = QDate::fromString(cl.value(name), QStringLiteral("dd/MM/yyyy"));
    // Four-digit years only: the date fields know no others, and a year before 1 reaches the
    // query as a text no engine reads as a date.
    if (!d.isValid() || d.year() < 1 || d.year() > 9999)
        throw UsageError(QStringLiteral("--%1: '%2' is not a date dd/mm/yyyy").arg(name, cl.value(name)).toStdString());
    return d;
}

// A code field: a whole number, 0 for none.
double codeOption(const CommandLine &cl, const QString &name)
{
    // An absent option gives 0, the same as typing 0.
    if (!cl.isSet(name))
        return 0;
    bool ok = false;
    const qlonglong v = cl.value(name).toLongLong(&ok);
    // Codes travel as doubles: beyond 2^53 they would no longer be the code typed, and near
    // 2^63 converting them back to an integer overflows.
    constexpr qlonglong largestExactCode = qlonglong(1) << 53;
    // 2^53 is 9007199254740992; negatives and anything above it are refused.
    if (!ok || v < 0 || v > largestExactCode)
        throw UsageError(QStringLiteral("--%1: '%2' is not a code (a whole number, 0 for none)")
                             .arg(name, cl.value(name))
                             .toStdString());
    return double(v);
}

bool switchOption(const CommandLine &cl, const QString &name, bool fallback)
{
    if (!cl.isSet(name))
        return fallback;
    const QString v = cl.value(name);
    // Only the exact texts 1 and 0 are accepted; "true" or "01" raise UsageError.
    if (v == QLatin1String("1"))
        return true;
    if (v == QLatin1String("0"))
        return false;
    throw UsageError(QStringLiteral("--%1: '%2' must be 0 or 1").arg(name, v).toStdString());
}

} // namespace

MovimentacaoParametros ReportOptions::parse(const CommandLine &cl, double currentCompany)
{
    MovimentacaoParametros p;
    const QDate today = QDate::currentDate();
    // Without --company the caller's current company is used, while an explicit --company 0 gives
    // 0.
    p.codigoEmpresa = cl.isSet(QStringLiteral("company")) ? codeOption(cl, QStringLiteral("company")) : currentCompany;
    // The period defaults to the month before today, through today.
    p.dataInicial = dateOption(cl, QStringLiteral("from"), today.addMonths(-1));
    p.dataFinal = dateOption(cl, QStringLiteral("to"), today);
    p.dataBase = dateOption(cl, QStringLiteral("base"), today);
    p.romaneio = codeOption(cl, QStringLiteral("manifest"));
    // A flag: present means on, and it takes no value.
    p.modoRomaneio = cl.isSet(QStringLiteral("manifest-mode"));
    p.codigoFamilia = codeOption(cl, QStringLiteral("family"));
    // The product travels as text: the checked code printed as a whole number, so 0042 becomes
    // "42", or "0" when absent.
    p.produtoTexto = cl.isSet(QStringLiteral("product"))
                         ? QString::number(qlonglong(codeOption(cl, QStringLiteral("product"))))
                         : QStringLiteral("0");
    p.utilizaMix = cl.isSet(QStringLiteral("use-mix"));
    p.idProdutoMix = codeOption(cl, QStringLiteral("mix"));
    p.codigoPais = codeOption(cl, QStringLiteral("country"));
    p.numeroCamara = codeOption(cl, QStringLiteral("chamber"));
    // break-family is the one switch that is on by default.
    p.quebraFamilia = switchOption(cl, QStringLiteral("break-family"), true);
    p.quebraCamara = switchOption(cl, QStringLiteral("break-chamber"), false);
    p.semRastreabilidade = switchOption(cl, QStringLiteral("without-trace"), false);
    p.visualizarRomaneio = switchOption(cl, QStringLiteral("manifest-view"), false);
    return p;
}

} // namespace norva::tools
