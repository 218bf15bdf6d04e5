#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

class TF_RMovimentacaoProdutosRastreabilidade;

// The life of the loaded module: what loading, the three entry points and unloading do. The
// exported C functions (Exports.cpp) only translate the host's arguments and call these.
namespace norva::module {

// Load sequence: the module's application object and, owned by it and in this order,
// F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5, F_PesquisaGlobal5Report, F_Erro and
// DataModule_Library; then the short date format "dd/mm/yyyy". No database work.
void CarregaModulo();
// Unloading: the application object goes, with any report window still open.
void DescarregaModulo();

// Adopts the host's connection (the name of its QtSql connection), replaces the connection
// parameters by the hand-over parameters, sets the language and installs the error window as
// the exception handler.
void DBSync(const QString &hostConnectionName);

// Creates a report window and opens it (AbreJanelaRelatorio).
void Ex_F_RMovimentacaoProdutosRastreabilidade(bool modal);

// Modal: only when the server's and the local clock agree within three hours; the window is
// destroyed before returning. Non-modal: shown, owned by the application object, freed when
// the user closes it.
void AbreJanelaRelatorio(std::unique_ptr<TF_RMovimentacaoProdutosRastreabilidade> janela, bool modal);

// Whether the server's time lies more than three hours (0.125 day) from the local time; both
// are wall-clock times, compared at the server's resolution of whole seconds.
bool RelogiosDivergem(const QDateTime &servidor, const QDateTime &local);

// Detaches the exception handler, then destroys the six module-wide objects in creation order.
void LibExit();

// What the exported functions call: each runs the step above through the module's routing
// point, so that nothing escapes to the host.
namespace ponto {
void carregar() noexcept;
void descarregar() noexcept;
void dbSync(const char *hostConnectionName) noexcept;
void abrirRelatorio(bool modal) noexcept;
void libExit() noexcept;
} // namespace ponto

} // namespace norva::module
