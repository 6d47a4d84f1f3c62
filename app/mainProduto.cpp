// The program kelvora-produto: the classic product register, started by the
// routine "formpro" with the database, the company and the user on its
// command line.

#include "app/InicioPrograma.h"
#include "app/ProgramaProduto.h"
#include "core/Aplicacao.h"

int main(int argc, char **argv)
{
    kv::PreparaPlataforma();
    kv::Application app(argc, argv);
    kv::PreparaAplicacao();
    return kv::ExecutaProgramaProduto(QCoreApplication::arguments());
}
