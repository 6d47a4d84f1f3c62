#pragma once
// The item panel of the goods entry's items tab as text, field by field, as
// the screen's edits hold it: the rules read and write these texts and the
// screen copies them to and from its edits around each step. A refusal
// names the field the screen then focuses.

#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"

#include <QString>

#include <optional>

namespace kv {

struct PainelItemEntrada {
    QString ProCod, ProDes, UVECod, UVEDes, UVEUn;
    QString Qtde, QtdePend, Mult, VlTotal, Desc, CFOP;
    // ICMS
    QString CST, AliqICMS, Pauta, BC, VlICMS, RedBase, CSOSN, PercCred, VlCred, AliqFCP, BCFCP, VlFCP;
    // ICMS by tax substitution
    QString AliqST, PautaST, BCST, VlST, RedBaseST, AliqFCPST, BCFCPST, VlFCPST;
    // IPI
    QString CSTIPI, AliqIPI, PautaIPI, VlIPI;
    // PIS and COFINS
    QString CSTPisCofins, AliqPIS, PautaPIS, VlPIS, AliqCOFINS, PautaCOFINS, VlCOFINS;
    QString VlIsento, VlOutros, VlDespForn, DespNRat;

    // Every field emptied; the multiplier kept when asked (adjustments).
    void Limpa(bool mantemMultiplicador = false);
};

// The fields a refusal of the items tab may point at; the last two are in
// the header.
enum class CampoItemEntrada {
    Nenhum,
    ProCod, Qtde, QtdePend, Mult, VlTotal, Desc, CFOP, CST,
    Parceiro, Pedido,
};

// A refusal of the items tab: the message, the field to focus.
class ERecusaItemEntrada : public Exception
{
public:
    ERecusaItemEntrada(const QString &mensagem, CampoItemEntrada campo) : Exception(mensagem), m_campo(campo) {}
    CampoItemEntrada Campo() const { return m_campo; }

private:
    CampoItemEntrada m_campo;
};

// An amount of the entry to two decimals, ties to even.
Decimal ArredondaEntrada(const Decimal &valor);
// A number typed into the panel: empty is no value; a text that is no
// number refuses naming the field.
std::optional<Decimal> NumeroDigitado(const QString &texto, const QString &rotulo);
// The same, no value counting 0 (the tax computations and the columns of
// the line).
Decimal ValorDigitado(const QString &texto, const QString &rotulo);
// A value as the panel shows it: "#0.00" or "#,##0.00".
QString TextoValor(const Decimal &valor);
QString TextoMilhar(const Decimal &valor);

} // namespace kv
