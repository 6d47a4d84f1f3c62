#pragma once
// The item and instalment panels of the rural-producer invoice without the
// window: the texts the panel's edits hold, their checks in order (each
// refusal shown, the field to focus named, the texts rewritten as the
// checks format them), the defaults proposed while typing, and the writes
// into the invoice's cached items and instalments once the checks passed.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QString>

class TDataSet;
class TDataSource;

namespace kv {

struct PainelItemProdutor {
    QString Produto, Embalagem, Unidade, Qtde, Mult, Total, Desconto, Aliquota, Base, Isento, Outros, BaseST,
        ValorST, Despesas, IPI, CFOP, CST;
};

enum class CampoItemProdutor {
    Nenhum, Produto, Qtde, Mult, Total, Base, CFOP, CST,
    Desconto, Aliquota, Isento, Outros, BaseST, ValorST, Despesas, IPI
};

// The header's discount shared by the item's total in proportion to the
// header's products value: proposed when the item's discount is empty and
// the products value above 0 ("#0.00"); empty otherwise.
QString DescontoProposto(const PainelItemProdutor &p, const Decimal &produtosNota, const Decimal &descontoNota);
// The ICMS base proposed for a rate above 0: total - discount ("#0.00");
// empty otherwise.
QString BasePropostaItem(const PainelItemProdutor &p);

// The item's checks, in order; the texts come back formatted. A refusal is
// shown (warning, information or the question) and the field to focus is
// returned; Nenhum when the item may be written.
CampoItemProdutor ValidaItemProdutor(PainelItemProdutor &p);
// The item of the panel's product and packaging, altered, or a new one.
void GravaItemProdutor(TDataSet &itens, const PainelItemProdutor &p);
// The panel filled from the current item.
PainelItemProdutor CarregaItemProdutor(const TDataSet &itens);

struct PainelParcelaProdutor {
    QString Parcela, Cobranca, Valor, Vencimento;
};

enum class CampoParcelaProdutor { Nenhum, Parcela, Cobranca, Valor, Vencimento };

// The instalment's checks, in order, against the server's date `hoje`.
CampoParcelaProdutor ValidaParcelaProdutor(PainelParcelaProdutor &p, const QDate &hoje);
// The instalment numbered "Parcela", altered, or a new one; then every
// instalment numbered again by due date.
void GravaParcelaProdutor(TDataSource &parcelas, const PainelParcelaProdutor &p);

} // namespace kv
