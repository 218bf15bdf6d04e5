// SubstituiTexto and the optional-filter sections on bare texts.
//
// Input: text \x01 old \x01 new [\x01 name...]. SubstituiTexto must agree with a plain
// left-to-right split and join. HabilitaFiltrosTexto must end for any names and text, and
// switching sections off and on again gives back a text that held only enabled sections and
// no doubled colons.

#include "FuzzInput.h"
#include "module/U_NORVA.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList parts = norva::fuzz::partsFrom(data, size);
    const QString text = parts.value(0);
    const QString antigo = parts.value(1);
    const QString novo = parts.value(2);

    const QString replaced = SubstituiTexto(text, antigo, novo);
    if (antigo.isEmpty())
        NORVA_FUZZ_CHECK(replaced == text);
    else
        NORVA_FUZZ_CHECK(replaced == text.split(antigo).join(novo));

    // Any names, any text: it must end (libFuzzer reports a hang) and not crash.
    const QStringList anyNames = parts.mid(1);
    const QString off = HabilitaFiltrosTexto(text, anyNames, false);
    const QString on = HabilitaFiltrosTexto(text, anyNames, true);
    (void)HabilitaFiltrosTexto(off, anyNames, true);
    (void)HabilitaFiltrosTexto(on, anyNames, false);

    // Names as the designs write them; a text with enabled sections only comes back whole.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_]+$"));
    QStringList names;
    for (const QString &n : anyNames)
        if (plainName.match(n).hasMatch())
            names << n;
    if (names.isEmpty() || text.contains(QLatin1String("::")) || text.contains(QLatin1String("(R)")))
        return 0;
    // The disabled form cannot tell "/*" written just before a closing marker from an opening
    // marker ("/*/*N(F)*/" becomes "/*N(R)*/"), nor markers that share a slash
    // ("/*N(I)*/*N(F)*/"); designed texts never hold either.
    if (text.contains(QLatin1String("*/*")))
        return 0;
    for (const QString &n : names)
        if (text.contains(QStringLiteral("/*/*") + n + QStringLiteral("(F)*/")))
            return 0;
    const QString disabled = HabilitaFiltrosTexto(text, names, false);
    NORVA_FUZZ_CHECK(HabilitaFiltrosTexto(disabled, names, true) == text);
    return 0;
}
