// The three entry points the host calls, with C linkage and three pointer-sized arguments each
// (the host's register convention reduced to plain arguments). Nothing escapes them: a failure
// goes to the module's routing point (the error window once DBSync has installed it).

#include "ModuleLifecycle.h"

#include <cstdint>

#define NORVA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Load sequence and unloading of the library. The module's other code lives in a library this
// one depends on, so all of its static data is initialised before this runs.
struct CicloDeVida
{
    CicloDeVida() { norva::module::ponto::carregar(); }
    ~CicloDeVida() { norva::module::ponto::descarregar(); }
    CicloDeVida(const CicloDeVida &) = delete;
    CicloDeVida &operator=(const CicloDeVida &) = delete;
};

const CicloDeVida cicloDeVida;

} // namespace

// edx: the host's connection handle, the name of its QtSql connection (UTF-8, NUL-ended).
NORVA_EXPORT void DBSync(void * /*eax*/, void *edx, void * /*ecx*/)
{
    norva::module::ponto::dbSync(static_cast<const char *>(edx));
}

// edx: only its low 8 bits are read, as the modal flag (0 non-modal).
NORVA_EXPORT void Ex_F_RMovimentacaoProdutosRastreabilidade(void * /*eax*/, void *edx, void * /*ecx*/)
{
    norva::module::ponto::abrirRelatorio((reinterpret_cast<std::uintptr_t>(edx) & 0xFF) != 0);
}

NORVA_EXPORT void LibExit(void * /*eax*/, void * /*edx*/, void * /*ecx*/)
{
    norva::module::ponto::libExit();
}
