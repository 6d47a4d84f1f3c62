/*
 * Builds the simplified DANFE on a roll in three stages: montarBandas lays out every band once
 * from the note and the DANFE component, ConfigurarLayout shows or hides bands by the Etiqueta
 * option and fills the invoice and instalment bands, and the item row band is filled per item just
 * before it prints. Preparar must keep that order, because the configure steps dereference the
 * band pointers that montarBandas sets. The item callbacks share m_item: AoItem stores the index
 * that rlb05b_Desc_ItensBeforePrint reads. Later steps find fields again by the element names
 * given here, so renaming a field means changing its lookup too.
 */
#include "dfe/nfe/danfe/TfrlDANFeRLSimplificado.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/danfe/TDFeReportFortes.h"
#include "dfe/nfe/danfe/TFonte.h"
#include "dfe/nfe/danfe/TRURoNFeDANFeRL.h"
#include "dfe/nfe/danfe/TextosDANFeRolo.h"

#include <QImage>

using danferl::rtPincel;
using danferl::rtValor;
using kv::BandaRel;
using kv::ElementoRel;
using kv::Px;
using kv::TipoBanda;
using kv::TipoElemento;

namespace {

// Instalments that fit the band, and the band's height per row filled.
constexpr int smMaxDuplicatas = 15;
// This is the band's height as built. PreencherDuplicatas rescales it, so 3 instalments give Px(28
// * 3) = Px(84), while the rows themselves are placed 10 units apart from y = 18.
constexpr double smAlturaDuplicata = 28;
// The second row of an item, moved under its description.
const char *const smLinha2[] = {"rllCFOP", "rllCST", "rllQtd", "rllUnidade", "rllValorUnit", "rllValorItem"};



} // namespace

TfrlDANFeRLSimplificado::TfrlDANFeRLSimplificado()
    : TfrlDANFeRLRolo(QSizeF(kv::Mm(90), kv::Mm(500)), QStringLiteral("DANFe - Simplificado"), QStringLiteral("Courier New"))
{
}

TfrlDANFeRLSimplificado::~TfrlDANFeRLSimplificado() = default;

void TfrlDANFeRLSimplificado::Preparar()
{
    TRURoNFeDANFeRL &d = *fpDANFe;
    const TNFe &n = *fpNFe;
    TDFeReportFortes::ConfigurarMargens(RLNFe, d);
    // fpQuantItens is what the item band's Itens callback reports, so it must be set before the
    // report is paginated.
    fpQuantItens = n.det.Count();
    m_item = 0;
    // ConfigurarLayout looks up elements and flags on the bands created here, so it cannot run
    // first.
    montarBandas();
    ConfigurarLayout();
    PreencherInfoPDF();
    // This runs after PreencherInfoPDF, so this title is the one the report keeps.
    RLNFe.titulo = QStringLiteral("NF-e: ") + NumeroNota(d, n);
}

void TfrlDANFeRLSimplificado::montarBandas()
{
    const TNFe &n = *fpNFe;
    TRURoNFeDANFeRL &d = *fpDANFe;
    const TFonte &f = *d.Fonte();
    // w is the usable width in the pincel's units, and every band below spans 0..w.
    const double w = larguraUtil();
    // The same key feeds both the grouped text and the barcode.
    const QString chave = ExtrairChaveAcesso(n.infNFe.Id);

    // Key, barcode and protocol: page 1 only.
    rlb01_Chave = &RLNFe.Banda(TipoBanda::Titulo, Px(100));
    {
        rtPincel p(*rlb01_Chave, f, 0, m_geo);
        p.texto(0, 0, w, 12, QStringLiteral("DANFE Simplificado da NF-e"), 8, true, Qt::AlignHCenter,
                QStringLiteral("rllTitulo"));
        p.texto(0, 13, w, 10, QStringLiteral("CHAVE DE ACESSO"), 6, true, Qt::AlignHCenter);
        p.texto(0, 23, w, 10, FormatarChaveAcesso(chave), 6, false, Qt::AlignHCenter, QStringLiteral("rllChave"));
        ElementoRel &barras = p.barras(0, 35, w, 38, chave, QStringLiteral("rlbCodigoBarras"));
        // The barcode's placement is corrected by the report's left margin once the element
        // exists.
        TDFeReportFortes::AjustarBarras(barras, RLNFe.margens.left());
        p.texto(0, 76, w, 10, danferolo::LegendaProtocolo(n), 6, true, Qt::AlignHCenter,
                QStringLiteral("rllTituloProtocolo"));
        p.texto(0, 86, w, 10, danferolo::Protocolo(n, d), 6, false, Qt::AlignHCenter,
                QStringLiteral("rllProtocolo"));
    }

    // Issuer: the logo over the name, address and registrations.
    rlb02_Emitente = &RLNFe.Banda(TipoBanda::Titulo, Px(80));
    {
        rtPincel p(*rlb02_Emitente, f, 0, m_geo);
        QImage logo;
        double topoMemo = 3;
        // If no logo loads, the band keeps its 80-px height and the issuer memo starts at y = 3.
        if (TDFeReportFortes::CarregarImagem(logo, d.Logo)) {
            const bool expande = d.ExpandeLogoMarca;
            const ElementoRel &e = p.logo(logo, expande ? QRectF(2, 13, 284, 108) : QRectF(2, 3, w - 4, 60),
                                          expande ? d.ExpandeLogoMarcaConfig() : nullptr);
            // The expanded logo uses a fixed 284 x 108 box and a 188-px band; the normal logo
            // spans the width less 4 and gets a 130-px band.
            rlb02_Emitente->altura = Px(expande ? 188 : 130);
            // Dividing the logo's bottom by Px(1) brings it back to the pincel's units, so the
            // issuer lines start 3 units under the logo.
            topoMemo = e.area.bottom() / Px(1) + 3;
        }
        ElementoRel &m = p.memo(0, topoMemo, w, 10, danferolo::LinhasEmitente(n, d), 7,
                                QStringLiteral("rlmEmitente"), true);
        m.alinhamento = Qt::AlignHCenter | Qt::AlignTop;
    }

    // General data, on every page.
    rlb03_DadosGerais = &RLNFe.Banda(TipoBanda::CabecalhoColunas, Px(46));
    {
        rtPincel p(*rlb03_DadosGerais, f, 0, m_geo);
        p.linha(0, 1, w, 0);
        p.texto(0, 2, w, 10, danferolo::TipoEmissao(n), 7, true, Qt::AlignHCenter,
                QStringLiteral("rllTipoEmissao"));
        p.texto(0, 12, w, 10, danferolo::NumeroSerie(n, d), 6.5, false, Qt::AlignHCenter,
                QStringLiteral("rllNumeroSerie"));
        p.texto(0, 22, w, 10, danferolo::Emissao(n), 6.5, false, Qt::AlignHCenter, QStringLiteral("rllEmissao"));
        // The caption is right-aligned to end at w - 24, which is 4 units before the 14-wide box
        // at w - 20.
        p.texto(0, 33, w - 24, 11, QStringLiteral("0 - ENTRADA / 1 - SAÍDA"), 6.5, false, Qt::AlignRight);
        p.quadro(w - 20, 33, 14, 11);
        // The box shows 1 only for an outgoing note (tnfSaida); every other type shows 0.
        p.texto(w - 20, 33, 14, 11, n.ide.tpNF == tnfSaida ? QStringLiteral("1") : QStringLiteral("0"), 7, true,
                Qt::AlignHCenter, QStringLiteral("rllEntradaSaida"));
    }

    // Recipient and the status or contingency message.
    rlb04_Destinatario = &RLNFe.Banda(TipoBanda::CabecalhoColunas, Px(40));
    {
        rtPincel p(*rlb04_Destinatario, f, 0, m_geo);
        p.linha(0, 1, w, 0);
        // The shared helper places the recipient fields in this band under the rule at y = 1, in
        // the layout's family.
        danferolo::Destinatario(*rlb04_Destinatario, p, n, d, w, QStringLiteral("DESTINATÁRIO"), m_geo.familia);
    }

    // Item captions and rows.
    const double cod = d.LarguraCodProd;
    // The description starts after the 22-unit item column, the code column and a 2-unit gap, so
    // LarguraCodProd = 50 gives xDesc = 74.
    const double xDesc = 22 + cod + 2;
    rlb05a_Cab_Itens = &RLNFe.Banda(TipoBanda::CabecalhoColunas, Px(24));
    {
        rtPincel p(*rlb05a_Cab_Itens, f, 0, m_geo);
        p.linha(0, 1, w, 0);
        p.texto(0, 2, 20, 10, QStringLiteral("Item"), 6, true, Qt::AlignLeft);
        p.texto(22, 2, cod, 10, QStringLiteral("Codigo"), 6, true, Qt::AlignLeft, QStringLiteral("rllCodigo"));
        p.texto(xDesc, 2, w - xDesc, 10, QStringLiteral("Descrição do Produto"), 6, true, Qt::AlignLeft,
                QStringLiteral("rllDescricao"));
        // Simples Nacional and MEI issuers get the "Csosn/Cst" caption; any other CRT gets "Cst".
        const bool simples = n.emit_.CRT == crtSimplesNacional || n.emit_.CRT == crtMEI;
        p.texto(0, 12, 30, 10, QStringLiteral("Cfop"), 6, true, Qt::AlignLeft);
        p.texto(30, 12, 44, 10, simples ? QStringLiteral("Csosn/Cst") : QStringLiteral("Cst"), 6, true,
                Qt::AlignLeft, QStringLiteral("rlCST"));
        // The second caption row uses these columns: Cfop 0–30, Cst 30–74, Qtd 74–128, Und
        // 130–154, V.Unit 154–224, V.Item 224–w. The item row below reuses the same x positions
        // and widths, so each value sits under its caption.
        p.texto(74, 12, 54, 10, QStringLiteral("Qtd"), 6, true, Qt::AlignRight);
        p.texto(130, 12, 24, 10, QStringLiteral("Und"), 6, true, Qt::AlignHCenter);
        p.texto(154, 12, 70, 10, QStringLiteral("V.Unit. (R$)"), 6, true, Qt::AlignRight);
        p.texto(224, 12, w - 224, 10, QStringLiteral("V.Item (R$)"), 6, true, Qt::AlignRight);
        p.linha(0, 23, w, 0);
    }
    rlb05b_Desc_Itens = &RLNFe.Banda(TipoBanda::SubDetalhe, Px(22));
    {
        rtPincel p(*rlb05b_Desc_Itens, f, 0, m_geo);
        // The item fields are created empty; the before-print handler writes every one of them by
        // name for each item.
        p.texto(0, 1, 20, 10, QString(), 6.5, false, Qt::AlignLeft, QStringLiteral("rllItem"));
        p.texto(22, 1, cod, 10, QString(), 6.5, false, Qt::AlignLeft, QStringLiteral("rllCodigoItem"));
        p.memo(xDesc, 1, w - xDesc, 10, QString(), 6.5, QStringLiteral("rlmDescricao"), false);
        p.texto(0, 11, 30, 10, QString(), 6.5, false, Qt::AlignLeft, QStringLiteral("rllCFOP"));
        p.texto(30, 11, 44, 10, QString(), 6.5, false, Qt::AlignLeft, QStringLiteral("rllCST"));
        p.texto(74, 11, 54, 10, QString(), 6.5, false, Qt::AlignRight, QStringLiteral("rllQtd"));
        p.texto(130, 11, 24, 10, QString(), 6.5, false, Qt::AlignHCenter, QStringLiteral("rllUnidade"));
        p.texto(154, 11, 70, 10, QString(), 6.5, false, Qt::AlignRight, QStringLiteral("rllValorUnit"));
        p.texto(224, 11, w - 224, 10, QString(), 6.5, false, Qt::AlignRight, QStringLiteral("rllValorItem"));
    }
    // Itens reports the row count, AoItem records the current index, and the before-print handler
    // fills the row from that index.
    rlb05b_Desc_Itens->Itens = [this] { return fpQuantItens; };
    rlb05b_Desc_Itens->AoItem = [this](int i) { m_item = i; };
    rlb05b_Desc_Itens->AntesImprimir = [this](BandaRel &b) { rlb05b_Desc_ItensBeforePrint(b); };

    // Totals: captions and values side by side.
    rlb06a_Totais = &RLNFe.Banda(TipoBanda::Resumo, Px(42));
    {
        rtPincel p(*rlb06a_Totais, f, 0, m_geo);
        p.linha(0, 1, w, 0);
        // Captions and values are two three-line memos, and line k of one matches line k of the
        // other: count, discount, total.
        p.memo(0, 3, w / 2, 38, QStringLiteral("Qtde Total de Itens\nDesconto\nValor Total"), 7,
               QStringLiteral("rlmTotaisDescricao"), false);
        const TICMSTot &t = n.total.ICMSTot;
        // The item count comes from det itself; the discount and the total come from the ICMS
        // totals.
        p.memo(w / 2, 3, w / 2, 38,
               QString::number(n.det.Count()) + QLatin1Char('\n') + rtValor(t.vDesc) + QLatin1Char('\n') +
                   rtValor(t.vNF),
               7, QStringLiteral("rlmValores"), false)
            .alinhamento = Qt::AlignRight | Qt::AlignTop;
    }

    // Invoice: payment, number, value, discount and net value.
    rlbFaturaReal = &RLNFe.Banda(TipoBanda::Resumo, Px(34));
    {
        rtPincel p(*rlbFaturaReal, f, 0, m_geo);
        p.linha(0, 1, w, 0);
        p.texto(0, 2, w, 10, QStringLiteral("FATURA"), 7, true, Qt::AlignHCenter);
        // The band has five equal columns of w/5. The first two are left-aligned and the last
        // three right-aligned. Names such as rllLegNumero and rllFatValorLiquido are built here
        // for ConfigurarFatura to find.
        const double c = w / 5;
        const QStringList legendas = {QStringLiteral("PAGAMENTO"), QStringLiteral("NÚMERO"), QStringLiteral("Valor"),
                                      QStringLiteral("Desconto"), QStringLiteral("Valor Liquido")};
        const QStringList nomes = {QStringLiteral("Pagamento"), QStringLiteral("Numero"), QStringLiteral("Valor"),
                                   QStringLiteral("Desconto"), QStringLiteral("ValorLiquido")};
        for (int i = 0; i < 5; ++i) {
            p.texto(i * c, 12, c, 10, legendas[i], 5.5, true, i < 2 ? Qt::AlignLeft : Qt::AlignRight,
                    QStringLiteral("rllLeg") + nomes[i]);
            p.texto(i * c, 22, c, 10, QString(), 6, false, i < 2 ? Qt::AlignLeft : Qt::AlignRight,
                    QStringLiteral("rllFat") + nomes[i]);
        }
    }

    // Instalments: fifteen rows of number, due date and value.
    rlbFatura = &RLNFe.Banda(TipoBanda::Resumo, Px(smAlturaDuplicata));
    {
        rtPincel p(*rlbFatura, f, 0, m_geo);
        p.linha(0, 1, w, 0);
        p.texto(0, 2, w, 8, QStringLiteral("DUPLICATAS"), 6, true, Qt::AlignHCenter);
        p.texto(0, 10, w / 3, 8, QStringLiteral("Nº DUPLICATA"), 5.5, true, Qt::AlignLeft);
        p.texto(w / 3, 10, w / 3, 8, QStringLiteral("VENC."), 5.5, true, Qt::AlignHCenter);
        p.texto(2 * w / 3, 10, w / 3, 8, QStringLiteral("VALOR"), 5.5, true, Qt::AlignRight);
        for (int i = 1; i <= smMaxDuplicatas; ++i) {
            // Row i starts 10 units below row i-1, so row 1 sits at y = 18 and row 15 at y = 158.
            const double y = 18 + (i - 1) * 10;
            p.texto(0, y, w / 3, 10, QString(), 6, false, Qt::AlignLeft, QStringLiteral("rllFatNum%1").arg(i));
            p.texto(w / 3, y, w / 3, 10, QString(), 6, false, Qt::AlignHCenter,
                    QStringLiteral("rllFatData%1").arg(i));
            p.texto(2 * w / 3, y, w / 3, 10, QString(), 6, false, Qt::AlignRight,
                    QStringLiteral("rllFatValor%1").arg(i));
        }
    }

    // Approximate taxes.
    rlb06b_Tributos = &RLNFe.Banda(TipoBanda::Resumo, Px(24));
    {
        rtPincel p(*rlb06b_Tributos, f, 0, m_geo);
        p.linha(0, 1, w, 0);
        const TICMSTot &t = n.total.ICMSTot;
        // The percentage is taxes over note value, so vTotTrib 12.50 on vNF 100.00 gives 12.5. It
        // is 0 when vNF is not above zero, which avoids dividing by zero.
        const double percentual = t.vNF > 0 ? t.vTotTrib.paraDouble() / t.vNF.paraDouble() * 100 : 0;
        p.memo(0, 3, w, 20,
               QStringLiteral("Valor aprox. dos tributos: ") + rtValor(t.vTotTrib) + QStringLiteral("(") +
                   kv::formatarValorNFe(kv::DecimalFixo::deDouble(percentual)) + QStringLiteral("%)(Fonte: IBPT)"),
               6.5, QStringLiteral("rllTributos"), true)
            .alinhamento = Qt::AlignHCenter | Qt::AlignTop;
    }

    // The label's single total.
    rlb06a_Totais_Etiqueta = &RLNFe.Banda(TipoBanda::Resumo, Px(14));
    {
        rtPincel p(*rlb06a_Totais_Etiqueta, f, 0, m_geo);
        p.linha(0, 1, w, 0);
        // The caption takes the left 60% of the width and the value the right 40%.
        p.texto(0, 2, w * 0.6, 11, QStringLiteral("VALOR TOTAL DA NOTA FISCAL:"), 7, true, Qt::AlignLeft);
        p.texto(w * 0.6, 2, w * 0.4, 11, rtValor(n.total.ICMSTot.vNF), 7, true, Qt::AlignRight,
                QStringLiteral("rllValorTotalNotaFiscal"));
    }

    // Additional information.
    RLBand1 = &RLNFe.Banda(TipoBanda::Resumo, Px(14));
    {
        rtPincel p(*RLBand1, f, 0, m_geo);
        p.linha(0, 1, w, 0);
        QString texto = QStringLiteral("Informações Adicionais:");
        const QString infCpl = n.infAdic.infCpl.trimmed();
        // The text is trimmed first, so complementary info made only of blanks adds nothing. The
        // component's line-break marker becomes a real line break.
        if (!infCpl.isEmpty())
            texto += QLatin1Char('\n') + QString(infCpl).replace(d.MarcadorQuebraLinha(), QStringLiteral("\n"));
        // On a label the band is fixed at 62 px with a 58-tall memo. Otherwise the memo starts 10
        // tall with its last flag set.
        if (d.Etiqueta) {
            RLBand1->altura = Px(62);
            p.memo(0, 3, w, 58, texto, 6, QStringLiteral("rlmDadosAdicionais"), false);
        } else {
            p.memo(0, 3, w, 10, texto, 6, QStringLiteral("rlmDadosAdicionais"), true);
        }
    }

    // This is a 4-px page footer with a rule at y = 2. ConfigurarItens hides it together with the
    // item bands.
    rlb05c_Lin_Itens = &RLNFe.Banda(TipoBanda::RodapePagina, Px(4));
    rtPincel(*rlb05c_Lin_Itens, f, 0, m_geo).linha(0, 2, w, 0);
}

void TfrlDANFeRLSimplificado::ConfigurarLayout()
{
    TRURoNFeDANFeRL &d = *fpDANFe;
    // The code column's width moves the description after it.
    const double xDesc = Px(22 + d.LarguraCodProd + 2);
    rlb05a_Cab_Itens->Elemento(QStringLiteral("rllDescricao")).area.moveLeft(xDesc);
    rlb05b_Desc_Itens->Elemento(QStringLiteral("rlmDescricao")).area.moveLeft(xDesc);
    // Only the title text changes for labels; the key, barcode and protocol stay.
    if (d.Etiqueta)
        rlb01_Chave->Elemento(QStringLiteral("rllTitulo")).texto = QStringLiteral("DANFE Simplificado - Etiqueta");
    // Exactly one of the two totals bands is visible: the three-line totals on the roll, the
    // single total on a label.
    rlb06a_Totais->visivel = !d.Etiqueta;
    rlb06a_Totais_Etiqueta->visivel = d.Etiqueta;
    // These steps only read the note and the component and set band state, so they must run after
    // montarBandas.
    ConfigurarItens();
    ConfigurarFatura();
    ConfigurarDuplicatas();
    ConfigurarTributos();
}

void TfrlDANFeRLSimplificado::ConfigurarItens()
{
    // Labels hide the caption, the rows and the footer rule together.
    const bool itens = !fpDANFe->Etiqueta;
    rlb05a_Cab_Itens->visivel = itens;
    rlb05b_Desc_Itens->visivel = itens;
    rlb05c_Lin_Itens->visivel = itens;
    // The rows are switched off as a whole: no item is fed to them.
    if (!itens)
        rlb05b_Desc_Itens->Itens = [] { return 0; };
}

void TfrlDANFeRLSimplificado::ConfigurarFatura()
{
    const TNFe &n = *fpNFe;
    TRURoNFeDANFeRL &d = *fpDANFe;
    BandaRel &b = *rlbFaturaReal;
    const TFat &fat = n.cobr.fat;
    // An empty nFat means the note has no invoice. That decides what is filled below and, in some
    // cases, whether the band shows.
    const bool temFatura = !fat.nFat.isEmpty();
    bool visivel = d.ExibeCampoFatura && !d.Etiqueta;
    QString pagamento;
    // The tolerance lets a version of 4.00 stored as a double count as 4 even if it is stored
    // slightly below.
    if (n.infNFe.versao >= 4.0 - 1e-9) {
        pagamento = QStringLiteral("Fatura");
        visivel = visivel && temFatura;
    } else {
        // Before version 4, cash and term payments show the band even with no invoice (when the
        // option allows and it is not a label). Any other payment type needs an invoice.
        switch (n.ide.indPag) {
        case ipVista: pagamento = QStringLiteral("PAGAMENTO A VISTA"); break;
        case ipPrazo: pagamento = QStringLiteral("PAGAMENTO A PRAZO"); break;
        // The default case covers every payment code other than cash and term.
        default:
            pagamento = QStringLiteral("OUTROS");
            visivel = visivel && temFatura;
            break;
        }
    }
    b.visivel = visivel;
    // The payment text is written even when the band stays hidden.
    b.Elemento(QStringLiteral("rllFatPagamento")).texto = pagamento;
    auto t = [&b](const QString &nome) -> QString & { return b.Elemento(nome).texto; };
    // With an invoice, its number and its original, discount and net values fill the second row.
    if (temFatura) {
        t(QStringLiteral("rllFatNumero")) = fat.nFat;
        t(QStringLiteral("rllFatValor")) = rtValor(fat.vOrig);
        t(QStringLiteral("rllFatDesconto")) = rtValor(fat.vDesc);
        t(QStringLiteral("rllFatValorLiquido")) = rtValor(fat.vLiq);
    } else {
        // With no invoice, the number, value and net-value captions and all four value fields are
        // blanked, which leaves the title and the payment column.
        for (const char *nome : {"rllLegNumero", "rllLegValor", "rllLegValorLiquido", "rllFatNumero", "rllFatValor",
                                 "rllFatDesconto", "rllFatValorLiquido"})
            t(QString::fromLatin1(nome)).clear();
    }
}

void TfrlDANFeRLSimplificado::ConfigurarDuplicatas()
{
    const TNFe &n = *fpNFe;
    TRURoNFeDANFeRL &d = *fpDANFe;
    // The band shows only when there is at least one instalment, the report is not a label, and
    // the component's option is on.
    rlbFatura->visivel = !n.cobr.dup.IsEmpty() && !d.Etiqueta && d.ExibeCampoDuplicata;
    // With no instalments nothing is filled, and the band is already hidden above.
    if (n.cobr.dup.IsEmpty())
        return;
    // Every rllFatNum, rllFatData and rllFatValor text is emptied before refilling.
    for (ElementoRel &e : rlbFatura->elementos)
        if (e.nome.startsWith(QLatin1StringView("rllFat")))
            e.texto.clear();
    PreencherDuplicatas();
}

void TfrlDANFeRLSimplificado::PreencherDuplicatas()
{
    const TNFe &n = *fpNFe;
    // At most 15 rows are filled, so a note with 20 instalments prints its first 15.
    const int linhas = std::min(n.cobr.dup.Count(), smMaxDuplicatas);
    for (int i = 0; i < linhas; ++i) {
        const TDupCollectionItem &dup = *n.cobr.dup[i];
        // Element names are 1-based, so instalment 0 fills rllFatNum1, rllFatData1 and
        // rllFatValor1.
        const QString s = QString::number(i + 1);
        rlbFatura->Elemento(QStringLiteral("rllFatNum") + s).texto = dup.nDup;
        rlbFatura->Elemento(QStringLiteral("rllFatData") + s).texto = kv::formatarDataNFe(dup.dVenc);
        rlbFatura->Elemento(QStringLiteral("rllFatValor") + s).texto = rtValor(dup.vDup);
    }
    // Rows left empty take no room.
    for (int i = linhas + 1; i <= smMaxDuplicatas; ++i)
        for (const char *nome : {"rllFatNum", "rllFatData", "rllFatValor"})
            rlbFatura->Elemento(QString::fromLatin1(nome) + QString::number(i)).visivel = false;
    // The height scales with the filled rows: 2 instalments give Px(56).
    rlbFatura->altura = Px(smAlturaDuplicata * linhas);
}

void TfrlDANFeRLSimplificado::ConfigurarTributos()
{
    rlb06b_Tributos->visivel = !fpDANFe->Etiqueta;
}

void TfrlDANFeRLSimplificado::rlb05b_Desc_ItensBeforePrint(BandaRel &b)
{
    const TNFe &n = *fpNFe;
    TRURoNFeDANFeRL &d = *fpDANFe;
    const TDetCollectionItem &item = *n.det[m_item];
    const TProd &p = item.prod;
    auto t = [&b](const char *nome) -> QString & { return b.Elemento(QString::fromLatin1(nome)).texto; };
    // The item number is zero-padded to three digits, so m_item 4 prints as "005".
    t("rllItem") = QStringLiteral("%1").arg(m_item + 1, 3, 10, QLatin1Char('0'));
    // The component decides from the EAN and the product code which text goes in the code column.
    t("rllCodigoItem") = d.TextoCodigo(p.cEAN, p.cProd);
    QString descricao = p.xProd;
    // Additional product info is appended after a blank line. An item without it keeps only its
    // description.
    const QString adicional = d.TextoInfAdProduto(n, m_item);
    if (!adicional.isEmpty())
        descricao += QStringLiteral("\n\n InfAd: ") + adicional;
    // Windows line ends become single breaks, so line wrapping counts each break once.
    descricao.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t("rlmDescricao") = descricao;
    t("rllCFOP") = p.CFOP;
    t("rllCST") = textoCstItem(item.imposto.ICMS);
    t("rllQtd") = d.FormatarQuantidade(p.qCom.paraDouble());
    t("rllUnidade") = p.uCom;
    t("rllValorUnit") = d.FormatarValorUnitario(p.vUnCom);
    t("rllValorItem") = rtValor(p.vProd);

    // The description takes the lines it needs; the second row follows it.
    ElementoRel &m = b.Elemento(QStringLiteral("rlmDescricao"));
    // An empty description still gets one line. A description that wraps to 3 lines gets 3 times
    // the memo's line height.
    const double alto = std::max<qsizetype>(1, kv::QuebraLinhas(m, m.area.width()).size()) * kv::AlturaLinha(m);
    m.area.setHeight(alto);
    // The second row starts where the description ends, and fim tracks the lowest bottom among its
    // fields.
    const double topo = m.area.bottom();
    double fim = topo;
    // Only the fields listed in smLinha2 move. The item number and code stay on the first line.
    for (const char *nome : smLinha2) {
        ElementoRel &e = b.Elemento(QString::fromLatin1(nome));
        e.area.moveTop(topo);
        fim = std::max(fim, e.area.bottom());
    }
    // The band grows with the description and ends 1 px under the second row.
    b.altura = fim + Px(1);
}
