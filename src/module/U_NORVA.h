#pragma once

// The module's free-standing database routines. Each runs its own statement object on the
// connection "Data_Base" and frees it before returning, also when the statement fails;
// database errors reach the caller (only LogotipoEmpresa swallows them).

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace norva::db {
class Query;
}

// The company's name in upper case (only a to z change); "<Todas>" for 0 or less; empty
// when there is no such company.
QString NomeEmpresa(double codigoEmpresa);

// The logo of the session's current company; a null image when there is none or on any error.
QImage LogotipoEmpresa();

// SELECT column FROM table WHERE keyColumn = :1 [AND (extra)]; the first column of the first
// row, or a null variant.
QVariant BuscaValor(const QString &tabela, const QString &campo, const QString &campoChave,
                    const QString &condicaoExtra, const QVariant &chave);

// The session's current company (0 when none is set).
QVariant EmpresaAtual();

// CLAUSULA_IN value lists.
void LimpaClausulaIn(qint32 chave);
void InsereClausulaIn(qint32 chave, const QVariant &valor);

// Replaces every occurrence of antigo, scanning left to right; replacements never overlap and
// are never scanned again. An empty antigo leaves the text as it is.
QString SubstituiTexto(const QString &texto, const QString &antigo, const QString &novo);

// Switches the named optional-filter sections of the query's text on or off.
void HabilitaFiltros(norva::db::Query &query, const QStringList &nomes, bool habilitar);
// The same on a bare text (what the query form applies).
QString HabilitaFiltrosTexto(const QString &texto, const QStringList &nomes, bool habilitar);

// The server's date and time.
QDateTime DataHoraServidor();

// The hand-over parameters ("*BDE*" rows of the session table) as NAME=VALUE lines, each
// ended by a line break; the rows read are deleted.
QString LeParametrosSessao();
