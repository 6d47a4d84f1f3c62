#pragma once
// The items of an import invoice without the window: the item panel's
// fields as texts, the tax computations on leaving its fields, the taxes
// suggested from the latest entry of the same product and packaging from
// the same supplier and from the PIS/COFINS configuration, the checks of an
// item before it is stored, storing it into the invoice's cached items with
// its apportioned freight and insurance, the renumbering after a removal,
// and the item totals.

#include "core/RotinasDominio.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"

#include <QDateTime>
#include <QString>

class TDataSet;
class TDMImportacao;

namespace kv {

// The panel's edits, by the names the screen gives them.
struct PainelItemImportacao {
    QString Produto, Embalagem, ProDes, ProRef, UveDes, UN, Qtde, Mult, Valor, DespNRat, OutrasDesp, VlIsento,
        VlOutros, CFOP, CST, AliqICMS, BCICMS, VLICMS, AliqFCP, VlFCP, CSOSN, AliqCredSN, VlCredSN, CSTIPI, AliqIPI,
        BCIPI, VLIPI, CSTPisCofins, BCPis, AliqPis, VlPis, BCCofins, AliqCofins, VlCofins, DInum, DIdtReg,
        DICodExport, DIUF, DILocal, DIDtDesemb, DIVlSiscomex, DIAdicao, AliqII, BCII, VlII;
};

// A refused item: the message and the edit it points at ("EditQtde" ...).
class ERecusaItemImportacao : public Exception
{
public:
    ERecusaItemImportacao(const QString &mensagem, const QString &edit) : Exception(mensagem), m_edit(edit) {}
    QString Edit() const { return m_edit; }

private:
    QString m_edit;
};

// The computations on leaving the tax fields, each amount to cents:
// ICMS value and the part of the item outside the ICMS base; PIS (its base
// becomes the import duty's); COFINS; import duty; IPI; the Simples credit.
void CalculaICMSImportacao(PainelItemImportacao &p);
void CalculaPISImportacao(PainelItemImportacao &p);
void CalculaCOFINSImportacao(PainelItemImportacao &p);
void CalculaIIImportacao(PainelItemImportacao &p);
void CalculaIPIImportacao(PainelItemImportacao &p);
void CalculaCreditoSNImportacao(PainelItemImportacao &p);

// On leaving the item value: the taxes of the latest entry of the product
// and packaging from the supplier (its rates, and its bases and amounts as
// the same share of the value), then the PIS/COFINS configuration of the
// operation or of the product, then the import duty's base.
void SugereImpostosImportacao(PainelItemImportacao &p, const DadosOperacao &operacao, int fornecedor, int empresa);

// The checks of an item in order; raises ERecusaItemImportacao.
void ValidaItemImportacao(PainelItemImportacao &p, const DadosOperacao &operacao, int empresa);

// The panel into the invoice's items: the row of the same product and
// packaging when there is one, else a new row numbered after the last;
// freight and insurance as the item's share of the header's; posted to the
// cache only.
void GravaItemImportacao(TDMImportacao &dm, const PainelItemImportacao &p, const QDateTime &momento);

// The item's credit flags (ICMS and IPI of the product's stock record,
// PIS/COFINS of the company) while the row is being edited.
void DefineCreditosItemImportacao(TDataSet &itens, int produto);

// The current item back in the panel, amounts and rates as "#0.00", dates
// as "dd/MM/yyyy", for its correction.
PainelItemImportacao PainelDoItem(const TDataSet &itens);

// Items numbered 1, 2, 3 ... in the list's order.
void RenumeraItensImportacao(TDataSet &itens);

// The totals the screen shows under the items.
struct TotaisItensImportacao {
    Decimal BCICMS, VLICMS, Frete, Desconto, Isento, IPI, VlProdutos, DespNaoRateadas;
};
TotaisItensImportacao TotalizaItensImportacao(TDataSet &itens);

} // namespace kv
