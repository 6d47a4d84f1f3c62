#include "registers/TFormRA.h"

#include "registers/TDMVen.h"

TFormRA *FormRA = nullptr;

TFormRA::TFormRA(QWidget *parent)
    : kv::FormCadastroPlano(parent, &ModuloVendas().DsRA,
                            kv::MembroSimples(QStringLiteral("Manutenção de Ramos de Atividades"), 57,
                                              QStringLiteral("ra"), QStringLiteral("racod"), QStringLiteral("rades"),
                                              QStringLiteral("Ramos de Atividades"),
                                              QStringLiteral("o Ramo de Atividade")))
{
    SetName(QStringLiteral("FormRA"));
    resize(480, 160);
}
