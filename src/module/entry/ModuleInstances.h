#pragma once

// The module-wide references of the shared windows the load sequence creates (the data module
// has its own in U_Datamodule_Library.h). Each is null before the load sequence and after
// LibExit.

class TF_PesquisaGlobal;
class TF_PesquisaGlobal2;
class TF_PesquisaGlobal5;
class TF_PesquisaGlobal5Report;
class TF_Erro;

extern TF_PesquisaGlobal *F_PesquisaGlobal;
extern TF_PesquisaGlobal2 *F_PesquisaGlobal2;
extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;
extern TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report;
extern TF_Erro *F_Erro;
