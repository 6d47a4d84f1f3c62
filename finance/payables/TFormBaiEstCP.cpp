/*
 * The payable variant of the shared reversal form: it gives TFormBaiEstComum its name, captions
 * and the document types ('CPF','CPO'), refuses an empty marking before asking for confirmation,
 * and hands the marked document and company pairs to kv::EstornaBaixasPagar; the global
 * FormBaiEstCP is cleared when this instance is destroyed.
 */
#include "finance/payables/TFormBaiEstCP.h"

#include "core/Mensagem.h"
#include "finance/payables/EstornoBaixaPagar.h"

#include <utility>
#include <vector>

TFormBaiEstCP *FormBaiEstCP = nullptr;

TFormBaiEstCP::TFormBaiEstCP(QWidget *parent)
    : TFormBaiEstComum(parent, QStringLiteral("FormBaiEstCP"), QStringLiteral("Estorno de baixas a pagar"),
                       QStringLiteral("ESTORNO DE BAIXAS A PAGAR [v22.07.27.01]"), QStringLiteral("('CPF','CPO')"))
{
}

TFormBaiEstCP::~TFormBaiEstCP()
{
    if (FormBaiEstCP == this)
        FormBaiEstCP = nullptr;
}

bool TFormBaiEstCP::AceitaEstorno(const QList<QPair<int, int>> &marcados)
{
    return TemMarcados(marcados, 8) && PerguntaEstorno();
}

void TFormBaiEstCP::Estorna(const QList<QPair<int, int>> &marcados)
{
    std::vector<std::pair<int, int>> lista;
    for (const auto &[documento, empresa] : marcados)
        lista.emplace_back(documento, empresa);
    kv::EstornaBaixasPagar(lista, RelogioEstacao(),
                           [](int) { Mensagem(QStringLiteral("Documento estornado com sucesso."), 8); });
}
