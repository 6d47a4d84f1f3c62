// The program kelvora: registers what the subsystems offer and runs the start
// until the main form closes.

#include "app/InicioPrograma.h"
#include "core/Aplicacao.h"
#include "shell/Inicializacao.h"

int main(int argc, char **argv)
{
    kv::PreparaPlataforma();
    kv::Application app(argc, argv);
    kv::PreparaAplicacao();
    return kv::ExecutaKelvora(QCoreApplication::arguments());
}
