/*
 * Free-standing helpers over the "Data_Base" connection: company name, logo, current company and
 * server time lookups, a generic single-value lookup, upkeep of the CLAUSULA_IN value table,
 * reading the session hand-over rows, and text helpers that switch optional filter sections of SQL
 * text. Each database routine builds its own local Query, so no statement state is shared between
 * calls. The shared pieces are the alias and the converters upperAsciiOnly and numberText, which
 * fix the case and number text sent to or shown from the server. SubstituiTexto is the replacement
 * primitive that HabilitaFiltrosTexto and LeParametrosSessao build on.
 */
#include "U_NORVA.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

#include <QLocale>

using norva::db::DatabaseError;
using norva::db::Query;

namespace {

// Connection alias shared by every Query opened in this file.
const QString kAlias = QStringLiteral("Data_Base");

// Upper case of a to z only: accented letters keep their case, as the plant's reports do.
QString upperAsciiOnly(const QString &s)
{
    QString out = s;
    // Each code unit is rewritten in place by subtracting the ASCII distance of 32: 'q' (113)
    // becomes 'Q' (81), while 'é' lies outside the range and stays.
    for (QChar &c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - ('a' - 'A'));
    return out;
}

// Number text as the servers convert it: '.' as decimal point, no grouping, no exponent.
QString numberText(double v)
{
    // Ten fixed decimals, then trailing zeros and a bare point are dropped: 2.5 gives
    // "2.5000000000" and then "2.5", and 3.0 gives "3".
    QString s = QString::number(v, 'f', 10);
    // Trimming only runs when a point is present, so text without one, such as "inf" or "nan",
    // keeps its last characters.
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    // A tiny negative such as -1e-12 formats as "-0.0000000000", and trimming leaves "-0", which
    // is reported as "0".
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

} // namespace

QString NomeEmpresa(double codigoEmpresa)
{
    // Codes of zero or below mean all companies and are answered without touching the database.
    if (codigoEmpresa <= 0)
        return QStringLiteral("<Todas>");
    Query q(kAlias);
    q.setSqlText(QStringLiteral("SELECT RAZAO_SOCIAL NOME FROM NORVA_FIS.EMPRESA WHERE Codigo_Empresa = :empresa"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(codigoEmpresa);
    q.open();
    // An unknown company gives an empty string, which callers can tell apart from "<Todas>".
    if (q.isEmpty())
        return QString();
    return upperAsciiOnly(q.fieldByName(QStringLiteral("NOME")).asString());
}

QImage LogotipoEmpresa()
{
    // Any std::exception from opening or reading is caught, and the Query is still destroyed
    // during unwinding.
    try {
        Query q(kAlias);
        q.setSqlText(QStringLiteral("SELECT LOGOTIPO FROM NORVA_FIS.EMPRESA "
                                    "WHERE CODIGO_EMPRESA = NORVA.PKG_NORVA.GET_EMPRESA"));
        q.open();
        // A missing row and a NULL column both give a null image before any decoding is tried.
        if (q.isEmpty() || q.fieldByName(QStringLiteral("LOGOTIPO")).isNull())
            return QImage();
        QImage img;
        // loadFromData detects the format from the bytes; if decoding fails, img stays null, which
        // callers see as no logo.
        img.loadFromData(q.fieldByName(QStringLiteral("LOGOTIPO")).value().toByteArray());
        return img;
    } catch (const std::exception &) {
        // A missing logo never stops a report.
        return QImage();
    }
}

QVariant BuscaValor(const QString &tabela, const QString &campo, const QString &campoChave,
                    const QString &condicaoExtra, const QVariant &chave)
{
    Query q(kAlias);
    // Table and column names go in as text and only the key is bound (parameter "1"). The extra
    // condition is wrapped in parentheses so that an OR inside it cannot widen the key match.
    QStringList sql{QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :1").arg(campo, tabela, campoChave)};
    if (!condicaoExtra.isEmpty())
        sql << QStringLiteral("AND (%1)").arg(condicaoExtra);
    q.setSql(sql);
    QString keyText;
    // A null key leaves keyText empty, and the empty text is what gets bound.
    if (!chave.isNull()) {
        switch (chave.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            // Floating keys go through numberText, so 12.0 binds as "12" rather than in a locale
            // or exponent form. Every other type uses QVariant's own text.
            keyText = numberText(chave.toDouble());
            break;
        default:
            keyText = chave.toString();
        }
    }
    q.paramByName(QStringLiteral("1")).setAsString(keyText);
    q.open();
    if (q.isEmpty())
        return QVariant();
    // Only the first column of the first row is read, even when several rows match.
    return q.field(0).value();
}

QVariant EmpresaAtual()
{
    Query q(kAlias);
    q.setSqlText(QStringLiteral("SELECT NORVA.PKG_NORVA.Get_Empresa EMPRESA FROM DUAL"));
    q.open();
    return QVariant(int(q.fieldByName(QStringLiteral("EMPRESA")).asInteger()));
}

// Pairs with InsereClausulaIn: clearing a key first lets its value list be rebuilt from scratch.
void LimpaClausulaIn(qint32 chave)
{
    Query q(kAlias);
    q.setSqlText(QStringLiteral("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = :Chave"));
    q.paramByName(QStringLiteral("Chave")).setAsInteger(chave);
    q.execSql();
}

void InsereClausulaIn(qint32 chave, const QVariant &valor)
{
    QString coluna;
    QString dados;
    // A null variant is mapped to UnknownType, so it reaches the default branch and throws instead
    // of storing an empty value.
    switch (valor.isNull() ? QMetaType::UnknownType : valor.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::UChar:
        // The fragment carries the closing parenthesis of the column list and completes "( CHAVE ,
        // " in the INSERT below.
        coluna = QStringLiteral("NUMERO ) ");
        dados = numberText(valor.toDouble());
        break;
    case QMetaType::QDateTime: {
        coluna = QStringLiteral("DATA )");
        const QDateTime dt = valor.toDateTime();
        // Midnight values are written as the date alone; a time of 14:30 gives "dd/MM/yyyy
        // 14:30:00".
        dados = dt.toString(dt.time() == QTime(0, 0) ? QStringLiteral("dd/MM/yyyy")
                                                     : QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        break;
    }
    case QMetaType::QString:
    case QMetaType::QByteArray:
        coluna = QStringLiteral("CARACTER ) ");
        dados = valor.toString();
        break;
    default:
        // Any other type, bool included, throws before a statement is built.
        throw DatabaseError(QStringLiteral("Tipo de dado inválido!"));
    }
    Query q(kAlias);
    q.setSql({QStringLiteral("INSERT INTO NORVA.CLAUSULA_IN ( CHAVE , "), coluna,
              QStringLiteral("VALUES ( :CHAVE , :DADOS )")});
    q.paramByName(QStringLiteral("CHAVE")).setAsInteger(chave);
    // Whatever the column, the value is bound as text in that column's format.
    q.paramByName(QStringLiteral("DADOS")).setAsString(dados);
    q.execSql();
}

QString SubstituiTexto(const QString &texto, const QString &antigo, const QString &novo)
{
    // Without this guard, an empty needle matches at the current position, from never advances,
    // and the loop never ends.
    if (antigo.isEmpty())
        return texto;
    QString out;
    out.reserve(texto.size());
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = texto.indexOf(antigo, from);
        if (at < 0)
            break;
        out += QStringView(texto).mid(from, at - from);
        out += novo;
        // Resuming after the match keeps matches from overlapping: replacing "aa" with "b" in
        // "aaa" gives "ba".
        from = at + antigo.size();
    }
    out += QStringView(texto).mid(from);
    return out;
}

QString HabilitaFiltrosTexto(const QString &texto, const QStringList &nomes, bool habilitar)
{
    QString text = texto;
    for (const QString &n : nomes) {
        const QString openR = QStringLiteral("/*") + n + QStringLiteral("(R)");
        const QString closeR = n + QStringLiteral("(R)*/");
        const QString openI = QStringLiteral("/*") + n + QStringLiteral("(I)*/");
        const QString closeF = QStringLiteral("/*") + n + QStringLiteral("(F)*/");
        const QString &seekOpen = habilitar ? openR : openI;
        const QString &seekClose = habilitar ? closeR : closeF;
        const QString &newOpen = habilitar ? openI : openR;
        const QString &newClose = habilitar ? closeF : closeR;
        const QString oldColon = habilitar ? QStringLiteral("::") : QStringLiteral(":");
        const QString newColon = habilitar ? QStringLiteral(":") : QStringLiteral("::");
        for (;;) {
            const qsizetype a = text.indexOf(seekOpen);
            if (a < 0)
                break;
            // The closing marker is sought behind the opening one: a closing marker standing
            // before it (never the case in designed texts) would otherwise loop for ever.
            const qsizetype b = text.indexOf(seekClose, a + seekOpen.size());
            if (b < 0)
                break;
            const qsizetype end = b + seekClose.size();
            QString section = text.mid(a, end - a);
            section = SubstituiTexto(section, seekOpen, newOpen);
            section = SubstituiTexto(section, seekClose, newClose);
            // Colons are switched across the whole section, markers included: enabling turns "::p"
            // into ":p", and disabling turns ":p" back into "::p".
            section = SubstituiTexto(section, oldColon, newColon);
            // The text is rebuilt around the switched section, and the next search starts again
            // from the beginning.
            text = text.left(a) + section + text.mid(end);
        }
    }
    return text;
}

void HabilitaFiltros(Query &query, const QStringList &nomes, bool habilitar)
{
    query.setSqlText(HabilitaFiltrosTexto(query.sqlText(), nomes, habilitar));
}

QDateTime DataHoraServidor()
{
    Query q(kAlias);
    q.setSqlText(QStringLiteral("SELECT SYSDATE Data FROM DUAL"));
    q.open();
    // SYSDATE comes from the database server, so this is the server's clock rather than this
    // machine's.
    return q.fieldByName(QStringLiteral("Data")).asDateTime();
}

QString LeParametrosSessao()
{
    QString lines;
    {
        // The reading query lives in its own block, so it is freed before the DELETE runs on the
        // same connection.
        Query q(kAlias);
        q.setSqlText(QStringLiteral("SELECT * FROM norva.norva_session WHERE name LIKE '*BDE*%' ORDER BY n_value"));
        q.open();
        // A line break inside a row would end its line early and start a parameter the host
        // never wrote (a value "x\nSERVER NAME=..."): each row stays one line, breaks as blanks.
        const auto oneLine = [](QString s) {
            for (QChar &c : s)
                if (c == u'\n' || c == u'\r')
                    c = u' ';
            return s;
        };
        while (!q.eof()) {
            // Every "*BDE*" is removed from NAME, so a row named "*BDE*USER NAME" yields "USER
            // NAME=value".
            lines += oneLine(SubstituiTexto(q.fieldByName(QStringLiteral("NAME")).asString(),
                                            QStringLiteral("*BDE*"), QString()))
                     + u'=' + oneLine(q.fieldByName(QStringLiteral("C_VALUE")).asString()) + u'\n';
            q.next();
        }
    }
    Query d(kAlias);
    // Deleting all hand-over rows means a repeated call returns an empty string unless new rows
    // were written in between.
    d.setSqlText(QStringLiteral("DELETE FROM norva.norva_session WHERE name LIKE '*BDE*%'"));
    d.execSql();
    return lines;
}
