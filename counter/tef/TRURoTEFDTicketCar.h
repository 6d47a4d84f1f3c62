#pragma once
// TicketCar (fleet and benefit cards): a provider with its own request
// layout, carrying the fiscal data of the sale item; its manager program is
// started for every request and answers with a status file and a list of
// receipt lines, which become a response of the common kind. Only card sales
// and administrative functions are exchanged with it; confirmations,
// non-confirmations and cancellations are not sent.

#include "counter/tef/TRURoTEFDClass.h"

#include <QStringList>

#include <functional>

class TRURoTEFDRespTicketCar : public TRURoTEFDResp
{
public:
    bool TransacaoAprovada() override { return true; }
    void ConteudoToProperty() override;
};

// What the application tells of the item sold, before every card sale.
struct TRURoTEFDTicketCarDadosVenda
{
    int NumGNF = 0;
    int NumCOO = 0;
    int NumCNF = 0;
    int CodProduto = 0;
    int IndProdServ = 0;
    int IndISS = 0;
    int PosTotalizador = 0;
    QString CodTCS;
    QString DescricaoProduto;
    kv::Decimal QuantProduto;
    kv::Decimal VlrDesconto;
    kv::Decimal VlrUnitario;
};

class TRURoTEFDTicketCar : public TRURoTEFDClassSemTroca
{
public:
    explicit TRURoTEFDTicketCar(TRURoTEFD *AOwner);

    int NumLoja = 0;
    int NumCaixa = 0;
    bool AtualizaPrecos = false;
    // Asked before every card sale; every field starts at 0 or empty.
    std::function<void(TRURoTEFDTicketCarDadosVenda &Dados)> OnObtemDadosVenda;
    // Asked before an administrative request when AtualizaPrecos is on: the
    // complete request lines.
    std::function<void(QStringList &ListaProdutos)> OnObtemListaProdutos;

    bool ADM() override;
    bool CRT(const kv::Decimal &Valor, const QString &IndiceFPG_ECF, const QString &DocumentoVinculado = {},
             int Moeda = 0) override;
    using TRURoTEFDClass::CNF;
    void CNF(const QString &, const QString &, const QString &, const QString & = {}) override {}
    using TRURoTEFDClassSemTroca::CNC;
    bool CNC() override { return true; }
    bool ProcessarRespostaPagamento(const QString &IndiceFPG_ECF, const kv::Decimal &Valor) override;
    // The manager takes no undoing nor cancellation: a card sale it
    // approved stays charged, the cashier is told to reverse it, and it is
    // not reported as cancelled; the others are the base's.
    void CancelarTransacoesPendentesClass() override;

    // What the last exchange read.
    const TRURoTEFArquivo &ConteudoResposta() const { return m_resposta; }
    const TRURoTEFArquivo &ConteudoStatus() const { return m_status; }

    static const QString PerguntaImpressora;

private:
    QStringList linhasRequisicao(const QString &header, const kv::Decimal &valor, int segundos);
    // Writes the request, starts the manager, waits for its status and
    // reads the answer; raises an empty-message error when refused.
    void transacao(const QString &header, const kv::Decimal &valor);
    void imprimeComprovanteAdministrativo(const QStringList &linhas);

    TRURoTEFArquivo m_resposta;
    TRURoTEFArquivo m_status;
    QStringList m_linhasComprovante;
};
