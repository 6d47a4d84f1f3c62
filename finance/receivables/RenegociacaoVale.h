#pragma once
// The renegotiation of open vouchers without a window: the marked vouchers
// end 'RN' and the typed instalments become new documents (open, written
// off at once or born cancelled, as their collection type says), each linked
// to every receivable instalment the vouchers were linked to; an instalment
// written off at once into the cash register posts its credit there. One
// transaction begun and ended here on the database component; a voucher is
// changed only while it still has the status it was listed with.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace kv {

// A marked voucher as listed.
struct ValeRenegociado {
    int Documento = 0;
    QString Status;
    Decimal Valor, Desconto, Juros;
};

// One typed instalment with what it copied from its voucher.
struct ParcelaVale {
    int Empresa = 0;
    QString Tipo = QStringLiteral("CRV");
    QDate Vencimento, Emissao, Competencia;
    QDateTime Lancamento;
    int Cobranca = 0;
    Decimal Valor, Desconto, Juros, LancaCredito, BaixaCredito;
    QString NotaFiscal, Numero, NossoNumero, ObservacaoBoleto, Agencia, ContaCorrente, ArquivoRemessa;
    int Banco = 0, Conta = 0, CentroCusto = 0, Carteira = 0, Devedor = 0, Representante = 0, Carregamento = 0;
    int CaixaDono = 0, UsuarioDono = 0;
    QDateTime DonoDt;
};

struct RenegociacaoVales {
    std::vector<ValeRenegociado> Vales;
    std::vector<ParcelaVale> Parcelas;
    int Caixa = 0;
};

// The amount a voucher or an instalment counts with: docv + docdesc −
// docjuros.
Decimal ValorRenegociado(const Decimal &valor, const Decimal &desconto, const Decimal &juros);

// Checks and saves. The register must be given and open today ("Informe o
// Caixa.", "Data de Lançamento não permitida. Caixa fechado."); the totals
// written "#,##0.00" must read alike; `confirma` answers "Número de
// documentos a renegociar: ..." and false ends it without writing. A refusal
// raises its message and writes nothing. The codes of the new documents,
// in the order given; `relogioEstacao` gives the time of the history rows.
QList<int> RenegociaVales(const RenegociacaoVales &r, const std::function<bool(const QString &)> &confirma,
                          const std::function<QDateTime()> &relogioEstacao);

} // namespace kv
