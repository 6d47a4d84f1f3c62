/*
 * Builds the write-off type register as a plain register form over the DsTB source, with table tb
 * keyed by tbcod and described by tbdes.
 */
#include "finance/receivables/TFormTB.h"

#include "registers/ModuloCadastrosPlanos.h"

TFormTB *FormTB = nullptr;

TFormTB::TFormTB(QWidget *parent)
    : kv::FormCadastroPlano(parent, kv::FonteCadastro(QStringLiteral("DsTB")),
                            kv::MembroSimples(QStringLiteral("Manutenção de Tipos de Baixa"), 75, QStringLiteral("tb"),
                                              QStringLiteral("tbcod"), QStringLiteral("tbdes"),
                                              QStringLiteral("Tipos de Baixa"), QStringLiteral("o Tipo de Baixa")))
{
    SetName(QStringLiteral("FormTB"));
    resize(520, 160);
}

TFormTB::~TFormTB()
{
    // Reset only while it still names this instance, so destroying another instance leaves the
    // pointer alone.
    if (FormTB == this)
        FormTB = nullptr;
}
