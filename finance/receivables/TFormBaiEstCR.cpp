/*
 * Receivable side of the shared reversal screen. It lists the CRC and CRO kinds under its own
 * names, asks before checking the selection, and hands the marked documents to the receivable
 * reversal routine with the workstation clock and a callback that shows the success message.
 */
#include "finance/receivables/TFormBaiEstCR.h"

#include "core/Mensagem.h"
#include "finance/receivables/EstornoBaixaReceber.h"

TFormBaiEstCR *FormBaiEstCR = nullptr;

TFormBaiEstCR::TFormBaiEstCR(QWidget *parent)
    : TFormBaiEstComum(parent, QStringLiteral("FormBaiEstCR"), QStringLiteral("Estorno de baixas a receber"),
                       QStringLiteral("ESTORNO DE BAIXAS A RECEBER [v23.05.02.02]"), QStringLiteral("('CRC','CRO')"),
                       QStringLiteral("Documentos a Baixar"))
{
}

TFormBaiEstCR::~TFormBaiEstCR()
{
    if (FormBaiEstCR == this)
        FormBaiEstCR = nullptr;
}

bool TFormBaiEstCR::AceitaEstorno(const QList<QPair<int, int>> &marcados)
{
    // The question comes first; only after a confirmation is an empty selection reported, with
    // icon 4.
    return PerguntaEstorno() && TemMarcados(marcados, 4);
}

void TFormBaiEstCR::Estorna(const QList<QPair<int, int>> &marcados)
{
    std::vector<std::pair<int, int>> documentos;
    for (const auto &[documento, empresa] : marcados)
        documentos.emplace_back(documento, empresa);
    // Each document in a transaction of its own, the documents of one
    // grouped movement together.
    kv::EstornaBaixas(this, documentos, RelogioEstacao(),
                      [](int) { Mensagem(QStringLiteral("Documento estornado com sucesso."), 8); });
}
