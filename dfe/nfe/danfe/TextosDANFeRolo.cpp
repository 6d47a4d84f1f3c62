/*
 * Builds the texts of the roll DANFE from a note and its DANFE component: party lines, the
 * protocol caption and value, emission type, number and series, emission time and the status
 * message. Most functions only return strings. Destinatario alone places elements: it lays out the
 * recipient band with a painter and sizes the band to what it holds.
 */
#include "dfe/nfe/danfe/TextosDANFeRolo.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/DFeUtil.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/danfe/PincelDANFe.h"
#include "dfe/nfe/danfe/TRURoNFeDANFeRL.h"
#include "dfe/nfe/danfe/TfrlDANFeRL.h"

#include <QStringList>

namespace danferolo {

// Pieces are joined with ", " in a fixed order and each is trimmed except city and UF. Only a
// number equal to "0" is dropped, and an empty complement or district is skipped. Example: ("Rua
// A", "0", "", "Centro", "Cidade", "PE") gives "Rua A, Centro, Cidade/ PE".
QString Endereco(const QString &xLgr, const QString &nro, const QString &xCpl, const QString &xBairro,
                 const QString &xMun, const QString &UF)
{
    QString r = xLgr.trimmed();
    if (nro.trimmed() != QLatin1StringView("0"))
        r += QStringLiteral(", ") + nro.trimmed();
    if (!xCpl.trimmed().isEmpty())
        r += QStringLiteral(", ") + xCpl.trimmed();
    if (!xBairro.trimmed().isEmpty())
        r += QStringLiteral(", ") + xBairro.trimmed();
    return r + QStringLiteral(", ") + xMun + QStringLiteral("/ ") + UF;
}

QString LinhasEmitente(const TNFe &n, TRURoNFeDANFeRL &d)
{
    const TenderEmit &e = n.emit_.enderEmit;
    // Three lines joined by '\n': the printable name the component builds from the legal and trade
    // names, the address, and the formatted document with the state registration.
    return QStringList{d.TextoNomeImpresso(n.emit_.xNome, n.emit_.xFant),
                       Endereco(e.xLgr, e.nro, e.xCpl, e.xBairro, e.xMun, e.UF),
                       QStringLiteral("CNPJ: ") + FormatarCNPJouCPF(n.emit_.CNPJCPF) + QStringLiteral(" IE: ") +
                           n.emit_.IE}
        .join(QLatin1Char('\n'));
}

QString LinhasDestinatario(const TNFe &n)
{
    const TEnderDest &e = n.dest.enderDest;
    return QStringList{n.dest.xNome, Endereco(e.xLgr, e.nro, e.xCpl, e.xBairro, e.xMun, e.UF),
                       QStringLiteral("CPF/CNPJ: ") + FormatarCNPJouCPF(n.dest.CNPJCPF) + QStringLiteral(" IE: ") +
                           n.dest.IE}
        .join(QLatin1Char('\n'));
}

QString LegendaProtocolo(const TNFe &n)
{
    // The status captions apply only to normal or SCAN emission. Any other emission type, and any
    // status not listed, falls to the default caption. For example, status 155 gives the
    // cancellation caption and 110 the denial caption.
    if (n.ide.tpEmis == teNormal || n.ide.tpEmis == teSCAN) {
        switch (n.procNFe.cStat) {
        case 100: return QStringLiteral("Protocolo de Autorização");
        case 101:
        case 151:
        case 155: return QStringLiteral("Protocolo de Homologação de Cancelamento");
        case 110: return QStringLiteral("Protocolo de Denegação de Uso");
        default: break;
        }
    }
    return QStringLiteral("Protocolo de Autorização:");
}

QString Protocolo(const TNFe &n, const TRURoNFeDANFeRL &d)
{
    if (!d.Protocolo.isEmpty())
        return d.Protocolo;
    return n.procNFe.nProt + QLatin1Char(' ') + kv::formatarDataHoraNFe(n.procNFe.dhRecbto);
}

QString TipoEmissao(const TNFe &n)
{
    return n.ide.tpEmis == teContingencia || n.ide.tpEmis == teFSDA ? QStringLiteral("CONTINGENCIA FS-DA")
                                                                      : QStringLiteral("EMISSÃO NORMAL");
}

QString NumeroSerie(const TNFe &n, const TRURoNFeDANFeRL &d)
{
    // The series is padded with zeros to three digits, so series 1 prints as "001".
    return QStringLiteral("Número: ") + TfrlDANFeRL::NumeroNota(d, n) + QStringLiteral(" - Série: ") +
           QStringLiteral("%1").arg(n.ide.serie, 3, 10, QLatin1Char('0'));
}

QString Emissao(const TNFe &n)
{
    return QStringLiteral("Emissão: ") + kv::formatarDataHoraNFe(n.ide.dhEmi);
}

QString MensagemTipoEmissao(const TNFe &n, const TRURoNFeDANFeRL &d)
{
    // Each rule that applies replaces the one before it.
    QString msg;
    // Example: a homologation note with status 101 ends with "NF-e CANCELADA". The same note in
    // contingency or FS-DA emission ends with the contingency text instead.
    if (n.ide.tpAmb == taHomologacao)
        msg = QStringLiteral("HOMOLOGAÇÂO - SEM VALOR FISCAL");
    const int cStat = n.procNFe.cStat;
    // A status of zero or less skips every status rule. Status 100 keeps whatever was set before,
    // which is the homologation text or nothing.
    if (cStat > 0) {
        if (d.Cancelada() || cStat == 101 || cStat == 151 || cStat == 155)
            msg = QStringLiteral("NF-e CANCELADA");
        else if (cStat == 110)
            msg = QStringLiteral("NF-e DENEGADA");
        else if (cStat != 100)
            msg = n.procNFe.xMotivo;
    }
    if (n.ide.tpEmis == teContingencia || n.ide.tpEmis == teFSDA)
        msg = QStringLiteral("DANFE em Contingencia - impresso em decorrencia de problemas tecnicos");
    return msg;
}

void Destinatario(kv::BandaRel &b, danferl::rtPincel &p, const TNFe &n, const TRURoNFeDANFeRL &d, double w,
                  const QString &titulo, const QString &familia)
{
    p.texto(0, 2, w, 10, titulo, 7, true, Qt::AlignHCenter).fonte = familia;
    kv::ElementoRel &m = p.memo(0, 13, w, 10, LinhasDestinatario(n), 6.5, QStringLiteral("rlmDestinatario"));
    m.fonte = familia;
    m.alinhamento = Qt::AlignHCenter | Qt::AlignTop;
    // The memo's height is its wrapped line count at its own width times its line height, so a
    // long name or address pushes the message down.
    const double alto = kv::QuebraLinhas(m, m.area.width()).size() * kv::AlturaLinha(m);
    m.area.setHeight(alto);
    // The memo height is divided by Px(1) to add it to the top of 13 and a gap of 2. If that
    // quotient is 24, the message starts at 13 + 24 + 2 = 39.
    const double topoMsg = 13 + alto / kv::Px(1) + 2;
    const QString msg = MensagemTipoEmissao(n, d);
    kv::ElementoRel &l = p.memo(0, topoMsg, w, 10, msg, 7, QStringLiteral("rllMsgTipoEmissao"), true);
    l.fonte = familia;
    l.negrito = true;
    l.alinhamento = Qt::AlignHCenter | Qt::AlignTop;
    l.visivel = !msg.isEmpty();
    // The band ends 12 below the message top when there is a message, or at that top when there is
    // none. With the top of 39 above, that is Px(51) or Px(39).
    b.altura = kv::Px(topoMsg + (msg.isEmpty() ? 0 : 12));
}

} // namespace danferolo
