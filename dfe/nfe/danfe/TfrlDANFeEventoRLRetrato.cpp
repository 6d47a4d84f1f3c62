/*
 * Lays out and fills a portrait report for one NF-e event. Preparar first creates the bands and
 * their named elements and keeps a pointer to each band. ConfigurarLayout then sets margins, font,
 * which bands show for the event code and where the watermark sits. PreencherDados writes the
 * texts and images last. Elements are created by name in montarBandas and found again by the same
 * names later, so a rename must change in both places. Model, series, number and month/year come
 * from the event's access key, so they print even without a loaded note.
 */
#include "dfe/nfe/danfe/TfrlDANFeEventoRLRetrato.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/DFeUtil.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/danfe/CaixasRelatorio.h"
#include "dfe/nfe/danfe/TDFeReportFortes.h"
#include "dfe/nfe/danfe/TFonte.h"
#include "dfe/nfe/danfe/TRURoNFeDANFeRL.h"
#include "dfe/nfe/messages/TEventoNFe.h"
#include "platform/util/Texto.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

using kv::BandaRel;
using kv::ElementoRel;
using kv::Px;
using kv::TipoBanda;
using kv::TipoElemento;

namespace {

// Issuer or recipient: the same nine fields under their own heading.
void evParte(BandaRel &b, const QString &titulo, const QString &prefixo)
{
    // Each row of fields runs from 8 to 738: 8+530 and 538+200 on the first, 8+380, 388+250 and
    // 638+100 on the second, and 8+330, 338+150, 488+50 and 538+200 on the third, with rows at 12,
    // 38 and 64.
    danfecaixas::TituloBanda(b, titulo);
    // Element names are the prefix plus a fixed suffix, such as "rllEmitNome"; evPreencherParte
    // looks them up with the same suffixes.
    danfecaixas::Campo(b, 8, 12, 530, QStringLiteral("NOME / RAZÃO SOCIAL"), prefixo + QStringLiteral("Nome"));
    danfecaixas::Campo(b, 538, 12, 200, QStringLiteral("CNPJ / CPF"), prefixo + QStringLiteral("CNPJ"),
                       Qt::AlignHCenter);
    danfecaixas::Campo(b, 8, 38, 380, QStringLiteral("ENDEREÇO"), prefixo + QStringLiteral("Endereco"));
    danfecaixas::Campo(b, 388, 38, 250, QStringLiteral("BAIRRO / DISTRITO"), prefixo + QStringLiteral("Bairro"));
    danfecaixas::Campo(b, 638, 38, 100, QStringLiteral("CEP"), prefixo + QStringLiteral("CEP"), Qt::AlignHCenter);
    danfecaixas::Campo(b, 8, 64, 330, QStringLiteral("MUNICÍPIO"), prefixo + QStringLiteral("Municipio"));
    danfecaixas::Campo(b, 338, 64, 150, QStringLiteral("FONE / FAX"), prefixo + QStringLiteral("Fone"),
                       Qt::AlignHCenter);
    danfecaixas::Campo(b, 488, 64, 50, QStringLiteral("UF"), prefixo + QStringLiteral("UF"), Qt::AlignHCenter);
    danfecaixas::Campo(b, 538, 64, 200, QStringLiteral("INSCRIÇÃO ESTADUAL"), prefixo + QStringLiteral("IE"),
                       Qt::AlignHCenter);
}

void evPreencherParte(BandaRel &b, const QString &prefixo, const QString &nome, const QString &documento,
                      const TenderEmit &e, const QString &ie)
{
    // Returns a reference to the named element's text, so each assignment below writes straight
    // into the band.
    auto campo = [&](const char *sufixo) -> QString & { return b.Elemento(prefixo + QLatin1String(sufixo)).texto; };
    campo("Nome") = nome;
    campo("CNPJ") = FormatarCNPJouCPF(documento);
    campo("Endereco") = kv::enderecoCompletoNFe(e);
    campo("Bairro") = e.xBairro;
    campo("CEP") = kv::formatarCEPNFe(e.CEP);
    campo("Municipio") = e.xMun;
    campo("Fone") = kv::formatarFoneNFe(e.fone);
    campo("UF") = e.UF;
    campo("IE") = ie;
}

QString evValor(double v)
{
    // Uses Brazilian Portuguese formatting with two decimals, so 1234.5 becomes "1.234,50".
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 2);
}

QString evDataHora(const QDateTime &momento)
{
    return momento.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

} // namespace

TfrlDANFeEventoRLRetrato::TfrlDANFeEventoRLRetrato()
{
    // This is the initial report title. The base class's preview replaces it with the access key
    // when a note is loaded.
    RLEvento.titulo = QStringLiteral("Danfe Retrato ");
}

TfrlDANFeEventoRLRetrato::~TfrlDANFeEventoRLRetrato() = default;

QString TfrlDANFeEventoRLRetrato::codigoEvento() const
{
    // Reads through fpEvento, so it works only after criar has set that pointer.
    return fpEvento->InfEvento.TipoEvento();
}

void TfrlDANFeEventoRLRetrato::Preparar()
{
    // The bands must exist before RLEventoBeforePrint, which reaches them through the pointers
    // stored here.
    montarBandas();
    RLEventoBeforePrint();
}

void TfrlDANFeEventoRLRetrato::RLEventoBeforePrint()
{
    ConfigurarLayout();
    PreencherDados();
}

void TfrlDANFeEventoRLRetrato::montarBandas()
{
    BandaRel &cab = RLEvento.Banda(TipoBanda::CabecalhoPagina, Px(78));
    rlbCabecalho = &cab;
    ElementoRel logo;
    logo.tipo = TipoElemento::Imagem;
    logo.area = danfecaixas::Area(8, 4, 75, 66);
    logo.nome = QStringLiteral("rliLogo");
    // The logo and the watermark start hidden; PreencherDados shows each only if its image loads.
    logo.visivel = false;
    cab.Adiciona(logo);
    ElementoRel marca;
    marca.tipo = TipoElemento::Imagem;
    marca.nome = QStringLiteral("rliMarcaDagua1");
    marca.visivel = false;
    cab.Adiciona(marca);
    // The title starts empty; PreencherDados sets it from the event description.
    danfecaixas::Texto(cab, 8, 4, 730, 26, QString(), 14, true, Qt::AlignHCenter, QStringLiteral("rllTitulo"));
    danfecaixas::Texto(cab, 8, 34, 730, 14,
                       QStringLiteral("Não possui valor fiscal. Simples representação do "
                                      "evento indicado abaixo."),
                       8, false, Qt::AlignHCenter, QStringLiteral("rllLinha1"));
    danfecaixas::Texto(cab, 8, 50, 730, 14, QStringLiteral("CONSULTE A AUTENTICIDADE NO SITE DA SEFAZ AUTORIZADORA."),
                       8, false, Qt::AlignHCenter, QStringLiteral("rllLinha2"));

    BandaRel &nfe = RLEvento.Banda(TipoBanda::Titulo, Px(96));
    rlbNFe = &nfe;
    danfecaixas::TituloBanda(nfe, QStringLiteral("NOTA FISCAL ELETRÔNICA"));
    danfecaixas::Campo(nfe, 8, 12, 70, QStringLiteral("MODELO"), QStringLiteral("rllModelo"), Qt::AlignHCenter);
    danfecaixas::Campo(nfe, 78, 12, 70, QStringLiteral("SÉRIE"), QStringLiteral("rllSerie"), Qt::AlignHCenter);
    danfecaixas::Campo(nfe, 148, 12, 120, QStringLiteral("NÚMERO"), QStringLiteral("rllNumNF"), Qt::AlignHCenter);
    danfecaixas::Campo(nfe, 268, 12, 130, QStringLiteral("MÊS / ANO DA EMISSÃO"), QStringLiteral("rllEmissao"),
                       Qt::AlignHCenter);
    danfecaixas::Campo(nfe, 8, 40, 390, QStringLiteral("CHAVE DE ACESSO"), QStringLiteral("rllChave"),
                       Qt::AlignHCenter);
    ElementoRel barras;
    barras.tipo = TipoElemento::CodigoBarras;
    barras.simbologia = kv::Simbologia::Code128C;
    barras.area = danfecaixas::Area(420, 14, 310, 50);
    barras.nome = QStringLiteral("rlbCodigoBarras");
    nfe.Adiciona(barras);

    BandaRel &ev = RLEvento.Banda(TipoBanda::Titulo, Px(96));
    rlbEvento = &ev;
    danfecaixas::TituloBanda(ev, QStringLiteral("EVENTO"));
    danfecaixas::Campo(ev, 8, 12, 300, QStringLiteral("NOME DO EVENTO"), QStringLiteral("rllTituloEvento"));
    danfecaixas::Campo(ev, 308, 12, 60, QStringLiteral("ORGAO"), QStringLiteral("rllOrgao"), Qt::AlignHCenter);
    danfecaixas::Campo(ev, 368, 12, 80, QStringLiteral("EVENTO"), QStringLiteral("rllTipoEvento"), Qt::AlignHCenter);
    danfecaixas::Campo(ev, 448, 12, 290, QStringLiteral("STATUS"), QStringLiteral("rllStatus"));
    danfecaixas::Campo(ev, 8, 38, 160, QStringLiteral("PROTOCOLO"), QStringLiteral("rllProtocolo"), Qt::AlignHCenter);
    danfecaixas::Campo(ev, 168, 38, 340, QStringLiteral("DESCRIÇÃO DO EVENTO"), QStringLiteral("rllDescricao"));
    danfecaixas::Campo(ev, 508, 38, 230, QStringLiteral("AMBIENTE"), QStringLiteral("rllAmbiente"), Qt::AlignHCenter);
    danfecaixas::Campo(ev, 8, 64, 160, QStringLiteral("SEQUÊNCIA DO EVENTO"), QStringLiteral("rllSequencia"),
                       Qt::AlignHCenter);
    danfecaixas::Campo(ev, 168, 64, 200, QStringLiteral("DATA / HORA DO REGISTRO"),
                       QStringLiteral("rllDataHoraRegistro"), Qt::AlignHCenter);
    danfecaixas::Campo(ev, 368, 64, 140, QStringLiteral("VERSÃO DO EVENTO"), QStringLiteral("rllVersao"),
                       Qt::AlignHCenter);
    danfecaixas::Campo(ev, 508, 64, 230, QStringLiteral("DATA / HORA DO EVENTO"), QStringLiteral("rllDataHoraEvento"),
                       Qt::AlignHCenter);

    // Holds a frame with a memo inset by 4 on each side and 2 at the top.
    BandaRel &just = RLEvento.Banda(TipoBanda::Titulo, Px(60));
    rlbJustificativa = &just;
    danfecaixas::TituloBanda(just, QStringLiteral("JUSTIFICATIVA"));
    danfecaixas::Quadro(just, 8, 12, 730, 44);
    danfecaixas::Memo(just, 12, 14, 722, 40, QStringLiteral("rlmJustificativa"));

    // The issuer and recipient bands share one builder and differ only in heading and name prefix.
    rlbEmitente = &RLEvento.Banda(TipoBanda::Titulo, Px(94));
    evParte(*rlbEmitente, QStringLiteral("EMITENTE"), QStringLiteral("rllEmit"));
    rlbDestinatario = &RLEvento.Banda(TipoBanda::Titulo, Px(94));
    evParte(*rlbDestinatario, QStringLiteral("DESTINATÁRIO / REMETENTE"), QStringLiteral("rllDest"));

    // This band also carries the "CORREÇÃO" caption at its foot, above the correction band that
    // follows. ConfigurarLayout toggles that caption on its own.
    BandaRel &uso = RLEvento.Banda(TipoBanda::Titulo, Px(130));
    rlbCondUso = &uso;
    danfecaixas::Texto(uso, 8, 0, 730, 12, QStringLiteral("CONDIÇÕES DE USO"), 7, true, Qt::AlignLeft,
                       QStringLiteral("RLLabel21"));
    danfecaixas::Quadro(uso, 8, 12, 730, 100, QStringLiteral("RLDraw50"));
    danfecaixas::Memo(uso, 12, 14, 722, 96, QStringLiteral("rlmCondUso"));
    danfecaixas::Texto(uso, 8, 116, 730, 12, QStringLiteral("CORREÇÃO"), 7, true, Qt::AlignLeft,
                       QStringLiteral("RLLabel6"));

    // A summary band holding a 296-high frame. Its memo sits 4 inside the frame and has
    // ajustaAltura turned off.
    BandaRel &cor = RLEvento.Banda(TipoBanda::Resumo, Px(300));
    rlbCorrecao = &cor;
    danfecaixas::Quadro(cor, 8, 0, 730, 296, QStringLiteral("RLDraw48"));
    danfecaixas::Memo(cor, 12, 4, 722, 288, QStringLiteral("rlmCorrecao")).ajustaAltura = false;

    // The page footer carries the print time and user on the left and the system text on the
    // right.
    BandaRel &rod = RLEvento.Banda(TipoBanda::RodapePagina, Px(16));
    rlbUsuario = &rod;
    danfecaixas::Texto(rod, 8, 2, 400, 12, QString(), 6, false, Qt::AlignLeft, QStringLiteral("rllUsuario"));
    danfecaixas::Texto(rod, 408, 2, 330, 12, QStringLiteral("DESENVOLVIDO POR: EMPRESA RRRRRRRRRRRR"), 6, false,
                       Qt::AlignRight, QStringLiteral("rllSistema"));
}

void TfrlDANFeEventoRLRetrato::ConfigurarLayout()
{
    // Margins come first because the watermark's horizontal centre below depends on them.
    TDFeReportFortes::ConfigurarMargens(RLEvento, *fpDANFe);

    danfecaixas::AplicarFonte(RLEvento, *fpDANFe->Fonte(), true);

    // Issuer and recipient show only when the note is loaded, and only then are their texts
    // filled.
    rlbEmitente->visivel = fpNFe != nullptr;
    rlbDestinatario->visivel = fpNFe != nullptr;

    const QString codigo = codigoEvento();
    BandaRel *referencia = nullptr;
    // Code 110110 shows the conditions band with its "CORREÇÃO" caption and the correction band,
    // and places the watermark against the correction band.
    if (codigo == QLatin1String("110110")) {
        rlbJustificativa->visivel = false;
        rlbCondUso->visivel = true;
        rlbCondUso->Elemento(QStringLiteral("RLLabel6")).visivel = true;
        rlbCorrecao->visivel = true;
        referencia = rlbCorrecao;
    } else if (QStringList{"110111", "210200", "210210", "210220", "210240", "110112"}.contains(codigo)) {
        // These six codes show only the justification band and place the watermark against the
        // recipient band.
        rlbJustificativa->visivel = true;
        rlbCondUso->visivel = false;
        rlbCorrecao->visivel = false;
        referencia = rlbDestinatario;
    } else if (codigo == QLatin1String("110140")) {
        // Code 110140 shows the conditions band without the correction caption and hides the
        // correction band, yet still uses it as the watermark reference.
        rlbJustificativa->visivel = false;
        rlbCondUso->visivel = true;
        rlbCondUso->Elemento(QStringLiteral("RLLabel6")).visivel = false;
        rlbCorrecao->visivel = false;
        referencia = rlbCorrecao;
    }

    // The watermark sits behind the boxes the event fills; its place is set
    // here, its image when the data is filled in.
    ElementoRel &marca = rlbCabecalho->Elemento(QStringLiteral("rliMarcaDagua1"));
    const QSizeF tamanho(Px(300), Px(300));
    // With no reference band, as for any code not listed above, the watermark keeps the top it was
    // created with.
    double topo = marca.area.top();
    if (referencia) {
        // The bands above the reference one, as they stand on page 1.
        double topoReferencia = 0;
        // Sums the heights of the visible bands added before the reference band, in montarBandas'
        // order, skipping the page footer. A hidden band above adds nothing; for 110110 that is
        // the justification band.
        for (const auto &banda : RLEvento.Bandas()) {
            if (banda.get() == referencia)
                break;
            if (banda->visivel && banda->tipo != TipoBanda::RodapePagina)
                topoReferencia += banda->altura;
        }
        topo = (topoReferencia + referencia->altura) / 2 - tamanho.height() / 2;
    }
    // The printable width is the page width less both margins, and the watermark is centred
    // horizontally in it.
    const double largura = RLEvento.pagina.width() - RLEvento.margens.left() - RLEvento.margens.right();
    marca.area = QRectF(largura / 2 - tamanho.width() / 2, topo, tamanho.width(), tamanho.height());
}

void TfrlDANFeEventoRLRetrato::PreencherDados()
{
    const TInfEvento &inf = fpEvento->InfEvento;
    const TDetEvento &det = inf.detEvento;
    const TRetInfEvento &ret = fpEvento->retInfEvento;
    BandaRel &cab = *rlbCabecalho;

    ElementoRel &logo = cab.Elemento(QStringLiteral("rliLogo"));
    // The logo shows only when a path is set and the image loads; a failed load keeps it hidden.
    const bool comLogo = !fpDANFe->Logo.isEmpty() && TDFeReportFortes::CarregarImagem(logo.imagem, fpDANFe->Logo);
    logo.visivel = comLogo;
    for (const char *nome : {"rllTitulo", "rllLinha1", "rllLinha2"}) {
        ElementoRel &e = cab.Elemento(QLatin1String(nome));
        // With a logo, the header texts start at 88 and are 650 wide; without one, they start at 8
        // and are 730 wide. Both end at 738, so only the left edge moves clear of the logo.
        e.area.setLeft(Px(comLogo ? 88 : 8));
        e.area.setWidth(Px(comLogo ? 650 : 730));
    }
    // The watermark loads only from an existing file. Otherwise it stays hidden as montarBandas
    // made it, though ConfigurarLayout has already placed it.
    if (!fpDANFe->MarcadAgua.isEmpty() && QFileInfo::exists(fpDANFe->MarcadAgua)) {
        ElementoRel &marca = cab.Elemento(QStringLiteral("rliMarcaDagua1"));
        marca.visivel = TDFeReportFortes::CarregarImagem(marca.imagem, fpDANFe->MarcadAgua);
    }

    // Non-digits are stripped before slicing. A shorter key gives short or empty pieces, since mid
    // past the end returns what is left.
    const QString chave = kv::somenteDigitos(inf.chNFe);
    BandaRel &nfe = *rlbNFe;
    nfe.Elemento(QStringLiteral("rllModelo")).texto = chave.mid(20, 2);
    nfe.Elemento(QStringLiteral("rllSerie")).texto = chave.mid(22, 3);
    // Takes nine digits from position 25 in groups of three, so "000001234" prints as
    // "000.001.234".
    nfe.Elemento(QStringLiteral("rllNumNF")).texto =
        chave.mid(25, 3) + QLatin1Char('.') + chave.mid(28, 3) + QLatin1Char('.') + chave.mid(31, 3);
    // Builds month then year from the four digits at position 2, so "2403" prints as "03/24".
    nfe.Elemento(QStringLiteral("rllEmissao")).texto = chave.mid(4, 2) + QLatin1Char('/') + chave.mid(2, 2);
    nfe.Elemento(QStringLiteral("rllChave")).texto = FormatarChaveAcesso(chave);
    ElementoRel &barras = nfe.Elemento(QStringLiteral("rlbCodigoBarras"));
    barras.texto = chave;
    TDFeReportFortes::AjustarBarras(barras, RLEvento.margens.left());

    BandaRel &ev = *rlbEvento;
    ev.Elemento(QStringLiteral("rllOrgao")).texto = QString::number(inf.getcOrgao());
    ev.Elemento(QStringLiteral("rllAmbiente")).texto =
        inf.tpAmb == taProducao ? QStringLiteral("PRODUÇÃO") : QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL");
    ev.Elemento(QStringLiteral("rllDataHoraEvento")).texto = evDataHora(inf.dhEvento);
    ev.Elemento(QStringLiteral("rllTipoEvento")).texto = inf.TipoEvento();
    ev.Elemento(QStringLiteral("rllDescricao")).texto = inf.DescEvento();
    ev.Elemento(QStringLiteral("rllSequencia")).texto = QString::number(inf.nSeqEvento);
    ev.Elemento(QStringLiteral("rllVersao")).texto = inf.versaoEvento;
    // Shows the code and the reason only when a return code is set; zero leaves the field blank.
    ev.Elemento(QStringLiteral("rllStatus")).texto =
        ret.cStat != 0 ? QString::number(ret.cStat) + QStringLiteral(" - ") + ret.xMotivo : QString();
    ev.Elemento(QStringLiteral("rllProtocolo")).texto = ret.nProt;
    // A registration time that is invalid or earlier than 1900-01-01 prints blank.
    const bool registrado = ret.dhRegEvento.isValid() && ret.dhRegEvento.date() >= QDate(1900, 1, 1);
    ev.Elemento(QStringLiteral("rllDataHoraRegistro")).texto = registrado ? evDataHora(ret.dhRegEvento) : QString();

    if (fpNFe) {
        const TNFe &n = *fpNFe;
        evPreencherParte(*rlbEmitente, QStringLiteral("rllEmit"), n.emit_.xNome, n.emit_.CNPJCPF, n.emit_.enderEmit,
                         n.emit_.IE);
        evPreencherParte(*rlbDestinatario, QStringLiteral("rllDest"), n.dest.xNome, n.dest.CNPJCPF, n.dest.enderDest,
                         n.dest.IE);
    }

    BandaRel &uso = *rlbCondUso;
    // Every conditions element and the correction band are set visible again here, whatever
    // ConfigurarLayout chose. Only the codes that call esconderCaixas below hide them once more.
    ElementoRel *condUsoElementos[] = {
        &uso.Elemento(QStringLiteral("RLDraw50")), &uso.Elemento(QStringLiteral("RLLabel21")),
        &uso.Elemento(QStringLiteral("rlmCondUso")), &uso.Elemento(QStringLiteral("RLLabel6"))};
    for (ElementoRel *e : condUsoElementos)
        e->visivel = true;
    rlbCorrecao->visivel = true;
    ElementoRel &captionUso = uso.Elemento(QStringLiteral("RLLabel21"));
    ElementoRel &memoUso = uso.Elemento(QStringLiteral("rlmCondUso"));
    ElementoRel &memoCorrecao = rlbCorrecao->Elemento(QStringLiteral("rlmCorrecao"));
    ElementoRel &memoJust = rlbJustificativa->Elemento(QStringLiteral("rlmJustificativa"));
    captionUso.texto = QStringLiteral("CONDIÇÕES DE USO");

    const QString marcador = fpDANFe->MarcadorQuebraLinha();
    // Replaces the component's line-break marker with real newlines; an empty marker leaves the
    // text untouched.
    auto quebras = [&marcador](QString texto) {
        if (!marcador.isEmpty())
            texto.replace(marcador, QStringLiteral("\n"));
        return texto;
    };

    ElementoRel &titulo = cab.Elemento(QStringLiteral("rllTitulo"));
    // The title defaults to the event's own description and only 110140 replaces it. The
    // event-name field copies whatever the title ends as.
    titulo.texto = det.descEvento;
    const QString codigo = codigoEvento();
    auto esconderCaixas = [&] {
        for (ElementoRel *e : condUsoElementos)
            e->visivel = false;
        rlbCorrecao->visivel = false;
    };
    // Both memos pass through quebras. For example, "...condições: I - ..." becomes
    // "...condições:\nI - ...".
    if (codigo == QLatin1String("110110")) {
        // The enumerated conditions read better one per line.
        memoUso.texto = quebras(det.getxCondUso()).replace(QStringLiteral(": I"), QStringLiteral(":\nI"));
        memoCorrecao.texto = quebras(det.xCorrecao);
    } else if (codigo == QLatin1String("110111") || codigo == QLatin1String("210240")) {
        // These two codes fill only the justification. Code 110112 below also adds the referenced
        // key on a second line.
        memoJust.texto = det.xJust;
    } else if (codigo == QLatin1String("110140")) {
        // The conditions box is relabelled "DESCRIÇÃO" and lists four aligned lines: recipient
        // document, note value, ICMS and ICMS ST, with values in Brazilian format.
        titulo.texto = QStringLiteral("EVENTO PRÉVIO DE EMISSÃO EM CONTINGÊNCIA - EPEC");
        captionUso.texto = QStringLiteral("DESCRIÇÃO");
        memoUso.texto = QStringList{QStringLiteral("Destinatário    : ") + det.dest.CNPJCPF,
                                    QStringLiteral("Valor da Nota   : ") + evValor(det.vNF),
                                    QStringLiteral("Valor do ICMS   : ") + evValor(det.vICMS),
                                    QStringLiteral("Valor do ICMS ST: ") + evValor(det.vST)}
                            .join(QLatin1Char('\n'));
    } else if (codigo == QLatin1String("111502") || codigo == QLatin1String("111503")) {
        // Codes 111502 and 111503 reuse the conditions box for the cancelled request's identifier.
        captionUso.texto = QStringLiteral("Identificação do Pedido Cancelado");
        memoUso.texto = det.idPedidoCancelado;
    } else if (codigo == QLatin1String("110112")) {
        memoJust.texto = det.xJust + QLatin1Char('\n') + det.chNFeRef;
    } else if (codigo == QLatin1String("110130")) {
        captionUso.texto = QStringLiteral("DESCRIÇÃO");
        memoUso.texto = QStringList{QStringLiteral("Destinatário: ") + det.xNome,
                                    QStringLiteral("Data/Hora   : ") +
                                        det.dhEntrega.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")),
                                    QStringLiteral("Num. Doc.   : ") + det.nDoc}
                            .join(QLatin1Char('\n'));
    } else if (codigo == QLatin1String("110150")) {
        captionUso.texto = QStringLiteral("ATOR");
        QStringList linhas;
        // Writes one "CNPJ/CPF:" line per authorized entry; with no entries the memo is empty.
        for (int i = 0; i < det.autXML.Count(); ++i)
            linhas << QStringLiteral("CNPJ/CPF: ") + det.autXML.Items(i).CNPJCPF;
        memoUso.texto = linhas.join(QLatin1Char('\n'));
    } else if (codigo == QLatin1String("110192") || codigo == QLatin1String("110193")) {
        // Only these codes fill the justification from xJustMotivo. Like 110750 and 110751, they
        // hide the conditions elements and the correction band.
        memoJust.texto = det.xJustMotivo;
        esconderCaixas();
    } else if (codigo == QLatin1String("110750") || codigo == QLatin1String("110751")) {
        esconderCaixas();
    }
    // Runs after every branch, so the event-name field matches the header title, including the
    // EPEC title.
    ev.Elemento(QStringLiteral("rllTituloEvento")).texto = titulo.texto;

    ElementoRel &sistema = rlbUsuario->Elemento(QStringLiteral("rllSistema"));
    sistema.texto = fpDANFe->Sistema;
    // The footer's right text becomes the component's system text and is hidden when that text is
    // empty.
    sistema.visivel = !fpDANFe->Sistema.isEmpty();
    ElementoRel &usuario = rlbUsuario->Elemento(QStringLiteral("rllUsuario"));
    // The print time and user appear only when a user is set. The time is the moment the data is
    // filled in.
    usuario.visivel = !fpDANFe->Usuario.isEmpty();
    usuario.texto = usuario.visivel
                        ? QStringLiteral("DATA / HORA DA IMPRESSÃO: ") + evDataHora(QDateTime::currentDateTime()) +
                              QStringLiteral(" - ") + fpDANFe->Usuario
                        : QString();
}
