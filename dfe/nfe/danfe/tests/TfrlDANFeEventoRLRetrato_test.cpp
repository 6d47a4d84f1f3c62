// The portrait event report: what each event type fills and hides, the
// header without a logo, the footer, the fonts, and the PDF a component
// writes for an event (texts, key barcode, file name).
#include "dfe/nfe/danfe/TfrlDANFeEventoRLRetrato.h"

#include "dfe/nfe/TNotasFiscais.h"
#include "dfe/nfe/TRURoNFe.h"
#include "dfe/nfe/danfe/TFonte.h"
#include "dfe/nfe/danfe/tests/ApoioDANFe.h"
#include "dfe/nfe/messages/TEventoNFe.h"

#include "platform/report/Pintura.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using danfeteste::preencherNota;

namespace {

// One note and one event for it, with a registered result.
struct Evento {
    TNFe nota;
    TRURoNFeDANFeRL danfe;
    // The event with its registered result, which montar hands to the form.
    TInfEventoCollectionItem item;

    explicit Evento(TdfTpEvento tipo)
    {
        // Note numbered 1234, built with 1 as preencherNota's item argument; its key becomes the
        // event's chNFe.
        preencherNota(nota, 1, 1234);
        TInfEvento &e = item.InfEvento;
        e.chNFe = danfeteste::chave(nota);
        e.tpEvento = tipo;
        // The homologation environment is what puts the "HOMOLOGAÇÃO - SEM VALOR FISCAL" text on
        // the PDF test below.
        e.tpAmb = taHomologacao;
        e.nSeqEvento = 1;
        e.versaoEvento = QStringLiteral("1.00");
        e.dhEvento = QDateTime(QDate(2026, 3, 10), QTime(14, 5, 6));
        // The Id is "ID", the type code, the key and "01" for sequence 1.
        e.Id = QStringLiteral("ID") + e.TipoEvento() + e.chNFe + QStringLiteral("01");
        e.detEvento.descEvento = e.DescEvento();
        // cStat 135 marks the event as registered; the test without a result sets it to 0 to empty
        // the status line.
        item.retInfEvento.cStat = 135;
        item.retInfEvento.xMotivo = QStringLiteral("Evento registrado e vinculado a NF-e");
        item.retInfEvento.nProt = QStringLiteral("135260000012345");
        item.retInfEvento.dhRegEvento = QDateTime(QDate(2026, 3, 10), QTime(14, 6, 0));
    }

    // Laid out; the form stays for its bands.
    std::unique_ptr<TfrlDANFeEventoRLRetrato> forma;
    // Each call builds a new form, replacing the previous one, so bands taken from an earlier call
    // no longer belong to the current form; comNota false leaves fpNFe null.
    std::vector<kv::PaginaRel> montar(bool comNota = true)
    {
        forma = std::make_unique<TfrlDANFeEventoRLRetrato>();
        forma->fpDANFe = &danfe;
        forma->fpEvento = &item;
        forma->fpNFe = comNota ? &nota : nullptr;
        // Preparar fills the bands from fpDANFe, fpEvento and fpNFe, and must run before
        // kv::Prepara lays out the pages.
        forma->Preparar();
        return kv::Prepara(forma->RLEvento);
    }
    QString texto(kv::BandaRel *banda, const char *nome) const { return banda->Elemento(QLatin1String(nome)).texto; }
};

// Joins every page's texts in page order, one per line, so a test can search the whole report at
// once.
QString todosTextos(const std::vector<kv::PaginaRel> &paginas)
{
    QStringList t;
    for (const kv::PaginaRel &p : paginas)
        t << p.Textos();
    return t.join(QLatin1Char('\n'));
}

} // namespace

TEST(DANFeEventoRLRetrato, EachEventTypeShowsItsBoxes)
{
    // J justification band, U condition-of-use band, C its "CORREÇÃO"
    // caption, R correction band.
    struct Caso {
        TdfTpEvento tipo;
        bool J, U, C, R;
        const char *legenda;
    };
    // Cancellation and both recipient-manifestation types show the justification band instead of
    // the conditions of use; CC-e and EPEC show the conditions band, and EPEC captions it
    // "DESCRIÇÃO".
    const Caso casos[] = {
        {teCCe, false, true, true, true, "CONDIÇÕES DE USO"},
        {teCancelamento, true, false, true, true, "CONDIÇÕES DE USO"},
        {teManifDestConfirmacao, true, false, true, true, "CONDIÇÕES DE USO"},
        {teManifDestOperNaoRealizada, true, false, true, true, "CONDIÇÕES DE USO"},
        {teEPECNFe, false, true, true, true, "DESCRIÇÃO"},
    };
    for (const Caso &c : casos) {
        // A fresh event for each case, so no band state carries over from the previous type.
        Evento ev(c.tipo);
        SCOPED_TRACE(ev.item.InfEvento.TipoEvento().toStdString());
        ev.montar();
        TfrlDANFeEventoRLRetrato &f = *ev.forma;
        EXPECT_EQ(f.rlbJustificativa->visivel, c.J);
        EXPECT_EQ(f.rlbCondUso->visivel, c.U);
        // RLLabel6 is the "CORREÇÃO" caption inside the conditions band, checked apart from the
        // band itself.
        EXPECT_EQ(f.rlbCondUso->Elemento(QStringLiteral("RLLabel6")).visivel, c.C);
        EXPECT_EQ(f.rlbCorrecao->visivel, c.R);
        EXPECT_EQ(ev.texto(f.rlbCondUso, "RLLabel21"), QString::fromUtf8(c.legenda));
    }
}

TEST(DANFeEventoRLRetrato, CorrectionLetterBreaksConditionsAndCorrection)
{
    Evento ev(teCCe);
    TDetEvento &d = ev.item.InfEvento.detEvento;
    d.setxCondUso(TDetEvento::CondicaoUsoPadrao());
    d.xCorrecao = QStringLiteral("Onde se le volume 1|leia-se volume 2");
    const QString textos = todosTextos(ev.montar());
    const QString uso = ev.texto(ev.forma->rlbCondUso, "rlmCondUso");
    EXPECT_TRUE(uso.contains(QStringLiteral("relacionado com:\nI - as variaveis"))) << uso.toStdString();
    EXPECT_FALSE(uso.contains(QStringLiteral("com: I")));
    // Each '|' in the correction text becomes a line break.
    EXPECT_EQ(ev.texto(ev.forma->rlbCorrecao, "rlmCorrecao"), QStringLiteral("Onde se le volume 1\nleia-se volume 2"));
    EXPECT_TRUE(textos.contains(QStringLiteral("leia-se volume 2")));
}

TEST(DANFeEventoRLRetrato, CancellationEpecAndDeliveryTexts)
{
    {
        Evento ev(teCancelamento);
        ev.item.InfEvento.detEvento.xJust = QStringLiteral("Pedido cancelado pelo cliente");
        ev.montar();
        EXPECT_EQ(ev.texto(ev.forma->rlbJustificativa, "rlmJustificativa"),
                  QStringLiteral("Pedido cancelado pelo cliente"));
        // An empty framed correction box closes the report.
        EXPECT_TRUE(ev.forma->rlbCorrecao->visivel);
        EXPECT_TRUE(ev.texto(ev.forma->rlbCorrecao, "rlmCorrecao").isEmpty());
    }
    {
        Evento ev(teEPECNFe);
        TDetEvento &d = ev.item.InfEvento.detEvento;
        d.dest.CNPJCPF = QStringLiteral("12345678000195");
        // 1234567.8 prints as 1.234.567,80, with dots between thousands and a decimal comma to two
        // places; the zero ST below prints 0,00.
        d.vNF = 1234567.8;
        d.vICMS = 12.5;
        d.vST = 0;
        ev.montar();
        const QString titulo = QStringLiteral("EVENTO PRÉVIO DE EMISSÃO EM CONTINGÊNCIA - EPEC");
        EXPECT_EQ(ev.texto(ev.forma->rlbCabecalho, "rllTitulo"), titulo);
        EXPECT_EQ(ev.texto(ev.forma->rlbEvento, "rllTituloEvento"), titulo);
        // The labels are padded with spaces so the colons line up.
        EXPECT_EQ(ev.texto(ev.forma->rlbCondUso, "rlmCondUso"),
                  QStringLiteral("Destinatário    : 12345678000195\nValor da Nota   : 1.234.567,80\n"
                                 "Valor do ICMS   : 12,50\nValor do ICMS ST: 0,00"));
    }
    {
        Evento ev(teComprEntregaNFe);
        TDetEvento &d = ev.item.InfEvento.detEvento;
        d.xNome = QStringLiteral("Maria");
        // The delivery time is shown in ISO form, 2026-03-09T08:07:06, not in the Brazilian date
        // format used for values.
        d.dhEntrega = QDateTime(QDate(2026, 3, 9), QTime(8, 7, 6));
        d.nDoc = QStringLiteral("123");
        ev.montar();
        EXPECT_EQ(ev.texto(ev.forma->rlbCondUso, "rlmCondUso"),
                  QStringLiteral("Destinatário: Maria\nData/Hora   : 2026-03-09T08:07:06\nNum. Doc.   : 123"));
    }
}

TEST(DANFeEventoRLRetrato, WithoutNoteResultOrLogoTheBandsStayEmpty)
{
    Evento ev(teCancelamento);
    // With cStat 0 and this registration date, the status and registration-time fields stay empty.
    ev.item.retInfEvento.cStat = 0;
    ev.item.retInfEvento.dhRegEvento = QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    ev.danfe.Usuario.clear();
    // montar(false) leaves fpNFe null, so the issuer and recipient bands are hidden.
    const QString textos = todosTextos(ev.montar(false));
    TfrlDANFeEventoRLRetrato &f = *ev.forma;
    EXPECT_FALSE(f.rlbEmitente->visivel);
    EXPECT_FALSE(f.rlbDestinatario->visivel);
    EXPECT_FALSE(textos.contains(QStringLiteral("EMITENTE")));
    EXPECT_FALSE(textos.contains(ev.nota.emit_.xNome));
    EXPECT_TRUE(ev.texto(f.rlbEvento, "rllStatus").isEmpty());
    EXPECT_TRUE(ev.texto(f.rlbEvento, "rllDataHoraRegistro").isEmpty());
    const kv::ElementoRel &titulo = f.rlbCabecalho->Elemento(QStringLiteral("rllTitulo"));
    // With no logo the title starts 8 px from the left and spans 730 px.
    EXPECT_DOUBLE_EQ(titulo.area.left(), kv::Px(8));
    EXPECT_DOUBLE_EQ(titulo.area.width(), kv::Px(730));
    // The default system name, and no user line without a user.
    EXPECT_TRUE(textos.contains(QStringLiteral("Kelvora")));
    EXPECT_FALSE(textos.contains(QStringLiteral("DATA / HORA DA IMPRESSÃO")));
    // The number still shows without a note, taken from the event, whose chNFe carries note 1234's
    // key.
    EXPECT_EQ(ev.texto(f.rlbNFe, "rllNumNF"), QStringLiteral("000.001.234"));
}

TEST(DANFeEventoRLRetrato, FooterAndCourierFonts)
{
    Evento ev(teCCe);
    // An empty system name hides the system label, while a user name shows the print date-and-time
    // line.
    ev.danfe.Sistema.clear();
    ev.danfe.Usuario = QStringLiteral("ana");
    ev.montar();
    const kv::ElementoRel &sistema = ev.forma->rlbUsuario->Elemento(QStringLiteral("rllSistema"));
    const kv::ElementoRel &usuario = ev.forma->rlbUsuario->Elemento(QStringLiteral("rllUsuario"));
    EXPECT_FALSE(sistema.visivel);
    EXPECT_TRUE(usuario.visivel);
    EXPECT_TRUE(usuario.texto.startsWith(QStringLiteral("DATA / HORA DA IMPRESSÃO: ")));
    EXPECT_TRUE(usuario.texto.endsWith(QStringLiteral(" - ana")));
    // The Times size is kept as the baseline for the Courier case below.
    const double tamanhoTimes = ev.forma->rlbNFe->Elemento(QStringLiteral("rllSerie")).tamanho;

    Evento courier(teCCe);
    // Courier New prints one point smaller than Times and follows the bold setting.
    courier.danfe.Fonte()->Nome = nfCourierNew;
    courier.danfe.Fonte()->Negrito = true;
    courier.montar();
    const kv::ElementoRel &serie = courier.forma->rlbNFe->Elemento(QStringLiteral("rllSerie"));
    EXPECT_EQ(serie.fonte, QStringLiteral("Courier New"));
    EXPECT_DOUBLE_EQ(serie.tamanho, tamanhoTimes - 1);
    EXPECT_TRUE(serie.negrito);
}

TEST(DANFeEventoRLRetrato, ComponentWritesTheEventPdf)
{
    ASSERT_TRUE(danfeteste::fonteDisponivel());
    QTemporaryDir dir;
    TRURoNFe nfe;
    TNFe &nota = nfe.NotasFiscais().Add().NFe();
    preencherNota(nota, 1, 1234);
    Evento ev(teCCe);
    // The event's key is set from the component's note so the component can pair the two.
    ev.item.InfEvento.chNFe = danfeteste::chave(nota);
    ev.item.InfEvento.detEvento.setxCondUso(TDetEvento::CondicaoUsoPadrao());
    ev.item.InfEvento.detEvento.xCorrecao = QStringLiteral("Primeira linha|Segunda linha");
    TEventoNFe lote;
    // The event is copied into the batch; later changes to ev.item do not reach the print.
    lote.Evento.New() = ev.item;
    TRURoNFeDANFeRL danfe;
    danfeteste::configurar(danfe, dir.path());
    danfe.SetRURoNFe(&nfe);
    danfe.EventoNFe = &lote;
    // With no arguments every event in EventoNFe is printed to its own file.
    danfe.ImprimirEVENTOPDF();

    const QString arquivo = danfe.ArquivoPDF();
    EXPECT_TRUE(arquivo.endsWith(QStringLiteral("-procEventoNFe.pdf"))) << arquivo.toStdString();
    ASSERT_TRUE(QFileInfo::exists(arquivo));
    const QString texto = danfeteste::textoPDF(arquivo);
    EXPECT_TRUE(texto.contains(QStringLiteral("CONDIÇÕES DE USO")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Primeira linha\nSegunda linha"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(nota.emit_.xNome));
    EXPECT_TRUE(texto.contains(QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL")));
    // The barcode on page 1 decodes to the note's key.
    EXPECT_EQ(danfeteste::codigosPagina(arquivo, 1, dir.path()), QStringList{danfeteste::chave(nota)});
}

TEST(DANFeEventoRLRetrato, WatermarkImageCentredBehindTheEventOnlyWhenItsFileExists)
{
    ASSERT_TRUE(danfeteste::fonteDisponivel());
    QTemporaryDir dir;
    QImage vermelha(40, 40, QImage::Format_RGB32);
    vermelha.fill(Qt::red);
    const QString arquivo = dir.filePath("marca.png");
    ASSERT_TRUE(vermelha.save(arquivo));

    // Three cases: an existing image, a path with no file, and no path; only the first may draw
    // the watermark.
    for (const QString &marca : {arquivo, dir.filePath("nao-existe.png"), QString()}) {
        SCOPED_TRACE(marca.toStdString());
        Evento e(teCCe);
        e.item.InfEvento.detEvento.xCorrecao = QStringLiteral("Corrigir o CFOP");
        e.danfe.MarcadAgua = marca;
        const auto paginas = e.montar();
        const kv::ItemPagina *imagem = nullptr;
        for (const kv::ItemPagina &i : paginas[0].itens)
            if (i.elemento.nome == "rliMarcaDagua1")
                imagem = &i;
        ASSERT_EQ(imagem != nullptr, marca == arquivo);
        if (!imagem)
            continue;
        // Centred across the page's printable width, and painted.
        const kv::Relatorio &rel = e.forma->RLEvento;
        // Centre of the printable width: left margin plus half of the page width less both
        // margins.
        const double meio = rel.margens.left() + (rel.pagina.width() - rel.margens.left() - rel.margens.right()) / 2;
        EXPECT_NEAR(imagem->area.center().x(), meio, 0.01);
        // At 72 dpi one pixel matches one unit of the item's area, so the area maps onto pixels
        // directly.
        const QImage pagina = kv::ImagemPagina(paginas[0], 72);
        // Shrinking the area by 2 px keeps antialiased edges out of the count.
        const QRect area = imagem->area.toRect().adjusted(2, 2, -2, -2);
        int vermelhos = 0, total = 0;
        // Every third pixel in both directions is enough of a sample.
        for (int y = area.top(); y < area.bottom(); y += 3)
            for (int x = area.left(); x < area.right(); x += 3, ++total) {
                const QColor c = pagina.pixelColor(x, y);
                // Counts strongly red pixels only, so grey lines and black text over the image do
                // not count.
                vermelhos += c.red() > 200 && c.green() < 80 && c.blue() < 80;
            }
        EXPECT_GT(vermelhos, total / 2);  // the boxes' texts and lines lie over it
    }
}
