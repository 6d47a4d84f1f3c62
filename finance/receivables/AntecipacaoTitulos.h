#pragma once
// The advance of open receivables to a bank or factor, without a window:
// each marked title goes to 'AN', and the chosen register receives a credit
// of its face value and debits of the advance fee and of the card fee, all
// in one transaction owned directly on the database component.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

namespace kv {

// The title types of the screen, in the order of its choice.
enum class TipoTituloAntecipacao { Cheque = 0, Boleto = 1, Cartao = 2 };

// The collection-type kinds (`tctdoc`) of the type, quoted for an "in" list.
QString DocumentosDoTipo(TipoTituloAntecipacao tipo);
// The cash movement kind of the type: 'ANCH', 'ANBO' or 'ANCR'.
QString SiglaAntecipacao(TipoTituloAntecipacao tipo);

// The fees of one row: days and advance fee from f_calcular_juros
// ('C' compound, 'S' simple), card fee = card rate × face / 100, net.
struct TaxasAntecipacao {
    int Dias = 0;
    Decimal Taxa;
    Decimal TaxaCartao;
    Decimal Liquido;
};
TaxasAntecipacao CalculaTaxasAntecipacao(const Decimal &valor, const Decimal &taxaMensal,
                                         const Decimal &taxaCartao, const QDate &antecipacao,
                                         const QDate &vencimento, QChar tipoCalculo);

// One marked title with what the screen shows for it.
struct TituloAntecipado {
    int Documento = 0;
    int Empresa = 0;
    Decimal Valor;
    Decimal TaxaMensal;
    Decimal TaxaCartao;
    QDate DataAntecipacao;
    QString Numero;
    int Cobranca = 0;
    int Conta = 0;
    int CentroCusto = 0;
    TaxasAntecipacao Taxas;  // as last calculated
};

// What every advance of a type needs configured: the register, the fee
// account, the card-fee account where a card fee is posted (also on a
// cheque or slip whose collection type has one: a debit is never posted
// without an account) and the movement kind of the type. Refused with the
// screen's messages; nothing is read further then.
struct ConfiguracaoAntecipacao {
    int Caixa = 0;
    int ContaTaxa = 0;
    int ContaTaxaCartao = 0;
    int TipoMovimento = 0;
};
ConfiguracaoAntecipacao ConfiguracaoDaAntecipacao(TipoTituloAntecipacao tipo, int caixa,
                                                  const std::vector<TituloAntecipado> &titulos);

// The postings of the titles inside the caller's open transaction. Each
// title is locked and must still be 'LA' (one that another workstation
// advanced meanwhile is refused). `agoraEstacao` stamps the movements'
// status rows.
void LancaAntecipacoes(const ConfiguracaoAntecipacao &configuracao, const std::vector<TituloAntecipado> &titulos,
                       int funcionario, const std::function<QDateTime()> &agoraEstacao);

// The advance of the screen: the configuration checked, "Selecione ao menos
// um Título." when nothing is marked, then every title in one transaction
// begun and ended here on the database component: all advanced, or none.
void AntecipaTitulos(const std::vector<TituloAntecipado> &titulos, TipoTituloAntecipacao tipo, int caixa,
                     int funcionario, const std::function<QDateTime()> &agoraEstacao);

} // namespace kv

namespace kv {

// What the prints of the advance screen send the report runner.
struct ImpressaoAntecipacao {
    bool Antecipados = false;  // the second tab
    TipoTituloAntecipacao Tipo = TipoTituloAntecipacao::Cheque;
    bool QualquerData = false;
    int TipoData = 0;  // the date kind's position, from 0
    QDate De, Ate;
    int Empresa = 0;
    QString NotaFiscal, Documento, NossoNumero, Cliente, GrupoCliente, Cobranca;
};
// The report "th_ant_tit_antecipar_<type>" or "th_ant_tit_antecipado_<type>"
// with its parameters, on the local viewer.
void ImprimeAntecipacao(const ImpressaoAntecipacao &impressao);

} // namespace kv
