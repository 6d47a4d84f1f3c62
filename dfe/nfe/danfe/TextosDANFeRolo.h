#pragma once
// The texts the simplified and label DANFE layouts share: issuer and
// recipient lines, the protocol and its caption, the general data and the
// status message under the recipient.

#include <QString>

class TNFe;
class TRURoNFeDANFeRL;

namespace kv {
class BandaRel;
}
namespace danferl {
class rtPincel;
}

namespace danferolo {

// Street, number (unless "0"), complement and district each after ", ",
// then ", " + city + "/ " + UF.
QString Endereco(const QString &xLgr, const QString &nro, const QString &xCpl, const QString &xBairro,
                 const QString &xMun, const QString &UF);
// Name to print, address, "CNPJ: " + number + " IE: " + IE.
QString LinhasEmitente(const TNFe &NFe, TRURoNFeDANFeRL &DANFe);
// Name, address, "CPF/CNPJ: " + number + " IE: " + IE.
QString LinhasDestinatario(const TNFe &NFe);
// The caption over the protocol, by status and emission type.
QString LegendaProtocolo(const TNFe &NFe);
// The component's protocol text, else the number and the receipt time.
QString Protocolo(const TNFe &NFe, const TRURoNFeDANFeRL &DANFe);
QString TipoEmissao(const TNFe &NFe);
QString NumeroSerie(const TNFe &NFe, const TRURoNFeDANFeRL &DANFe);
QString Emissao(const TNFe &NFe);
// The message under the recipient; empty when none applies (the label is
// hidden then).
QString MensagemTipoEmissao(const TNFe &NFe, const TRURoNFeDANFeRL &DANFe);

// The recipient band's heading, its memo sized to its lines and the
// message under it (hidden when there is none); the band ends under them.
void Destinatario(kv::BandaRel &b, danferl::rtPincel &p, const TNFe &NFe, const TRURoNFeDANFeRL &DANFe,
                  double largura, const QString &titulo, const QString &familia);

} // namespace danferolo
