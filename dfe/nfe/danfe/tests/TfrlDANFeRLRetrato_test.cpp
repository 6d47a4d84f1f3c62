// The portrait DANFE: status marks and protocol read back from the PDF, the
// barcodes decoded from the rendered pages, and the layout model's geometry
// (band heights, hidden columns, continuation) compared as data.
#include "dfe/nfe/danfe/TfrlDANFeRLRetrato.h"

#include "dfe/nfe/danfe/tests/ApoioDANFe.h"
#include "platform/report/Pintura.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using danfeteste::preencherNota;
using kv::Px;

namespace {

// The layout of one note, laid out into pages without painting.
using Leiaute = danfeteste::Leiaute<TfrlDANFeRLRetrato>;

QString textoPaginas(const std::vector<kv::PaginaRel> &paginas, int pagina)
{
    return paginas[size_t(pagina)].Textos().join(QLatin1Char('\n'));
}

// Each test gets a new temporary directory, component and note. SetUp aborts the test when the
// font is missing, because the text checks read the PDF back. It then points the component's
// output into dir and fills the note, so a test only changes what it checks.
class RetratoPDF : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    TRURoNFeDANFeRL danfe;
    TNFe nota;

    void SetUp() override
    {
        ASSERT_TRUE(danfeteste::fonteDisponivel());
        danfeteste::configurar(danfe, dir.path());
        preencherNota(nota);
    }
    // Prints the note as it stands and returns the path the component reports. Any change to the
    // note must be made before this call to reach the PDF.
    QString geraPDF()
    {
        danfe.ImprimirDANFEPDF(&nota);
        return danfe.ArquivoPDF();
    }
};

} // namespace

// The note is printed as preencherNota fills it, with no answer code set by the test. It must
// carry the not-sent marks and no authorization protocol, while the number, series, formatted key
// and the key barcode still print.
TEST_F(RetratoPDF, UnsentNoteSaysSoAndStillCarriesTheKeyBarcode)
{
    const QString arquivo = geraPDF();
    const QString texto = danfeteste::textoPDF(arquivo);
    EXPECT_TRUE(texto.contains("NF-E NÃO ENVIADA PARA SEFAZ")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("NF-e NÃO PROTOCOLADA NA SEFAZ - SEM VALOR FISCAL"));
    EXPECT_FALSE(texto.contains("PROTOCOLO DE AUTORIZAÇÃO DE USO"));
    EXPECT_TRUE(texto.contains("KELVORA DISTRIBUIDORA LTDA"));
    EXPECT_TRUE(texto.contains("Nº 000.001.234"));
    EXPECT_TRUE(texto.contains("SÉRIE 001"));
    EXPECT_TRUE(texto.contains(FormatarChaveAcesso(danfeteste::chave(nota))));
    EXPECT_TRUE(texto.contains("Kelvora"));  // the system line
    // Page 1 is rendered into dir and its barcodes are decoded. The list must hold exactly one
    // code, the 44-digit key, so no second barcode appears on an unsent note.
    EXPECT_EQ(danfeteste::codigosPagina(arquivo, 1, dir.path()), QStringList{danfeteste::chave(nota)});

    // Kept for a person to look at, not compared.
    const QString artefato = QDir::current().filePath("danfe-retrato-pagina1.png");
    // QFile::copy does not overwrite an existing file, so the previous run's image is removed
    // first.
    QFile::remove(artefato);
    QFile::copy(dir.path() + "/pagina1.png", artefato);
}

// The same fixture's component and note are reused across cases: each case overwrites the protocol
// fields and prints again, and the expected and absent texts are checked against that print only.
TEST_F(RetratoPDF, StatusByAnswerCode)
{
    struct Caso {
        int cStat;
        QStringList presentes;
        QStringList ausentes;
    };
    const Caso casos[] = {
        {100, {"PROTOCOLO DE AUTORIZAÇÃO DE USO", "135240000012345 15/03/2024 10:30:00",
                      "Consulta de autenticidade no portal nacional da NF-e"},
         {"NF-e CANCELADA", "NF-e DENEGADA", "NÃO ENVIADA"}},
        {302, {"PROTOCOLO DE DENEGAÇÃO DE USO", "NF-e DENEGADA"}, {"NF-e CANCELADA"}},
        {101, {"NF-e CANCELADA", "PROTOCOLO DE HOMOLOGAÇÃO DE CANCELAMENTO"}, {"AUTORIZAÇÃO DE USO"}},
        {539, {"Duplicidade de NF-e"}, {"PROTOCOLO DE", "NF-e CANCELADA"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.cStat);
        nota.procNFe.cStat = c.cStat;
        nota.procNFe.nProt = QStringLiteral("135240000012345");
        nota.procNFe.dhRecbto = QDateTime(QDate(2024, 3, 15), QTime(10, 30, 0));
        // The reason is set in every case, but only the 539 case expects it printed. For the other
        // codes the protocol or status marks take its place.
        nota.procNFe.xMotivo = QStringLiteral("Rejeição: Duplicidade de NF-e");
        danfe.ImprimirDANFEPDF(&nota);
        const QString texto = danfeteste::textoPDF(danfe.ArquivoPDF());
        for (const QString &p : c.presentes)
            EXPECT_TRUE(texto.contains(p)) << p.toStdString() << "\n" << texto.toStdString();
        for (const QString &a : c.ausentes)
            EXPECT_FALSE(texto.contains(a)) << a.toStdString();
        if (c.cStat == 302) {
            // "NF-e DENEGADA" must appear twice, so a single occurrence or a repeated banner both
            // fail.
            EXPECT_EQ(texto.count("NF-e DENEGADA"), 2);  // the status and the banner
        }
    }
}

// With FS-DA emission the Id is rebuilt from the note's own fields and the emission type, so the
// key barcode matches what the component computes. A second, 36-digit contingency barcode must
// also appear.
TEST_F(RetratoPDF, ContingencyNoteCarriesTheContingencyKeyBarcode)
{
    nota.ide.tpEmis = teFSDA;
    nota.infNFe.Id = QStringLiteral("NFe") +
                     GerarChaveAcesso(nota.ide.cUF, nota.ide.dhEmi, nota.emit_.CNPJCPF, nota.ide.serie, nota.ide.nNF,
                                      int(teFSDA), nota.ide.cNF, 55, -1);
    // State of the recipient's city, emission type, recipient, total in
    // cents, ICMS and ST flags, day of emission, and the check digit.
    const QString cents = QStringLiteral("%1").arg(nota.total.ICMSTot.vNF.bruto() / 100, 14, 10, QLatin1Char('0'));
    // The length asserted below fixes the widths. 2 + 1 + 14 + 14 + 1 + 1 + 2 = 35 characters
    // before the check digit, so dest.CNPJCPF must be 14 characters for the total to reach 36.
    QString contingencia = QStringLiteral("35") + QStringLiteral("5") + nota.dest.CNPJCPF + cents +
                           QStringLiteral("1") + QStringLiteral("2") + QStringLiteral("15");
    // The modulo-11 digit is computed over the 35 characters already built and appended as the
    // last one.
    contingencia += QString::number(kv::digitoModulo11(contingencia));
    ASSERT_EQ(contingencia.size(), 36);

    const QString arquivo = geraPDF();
    QStringList codigos = danfeteste::codigosPagina(arquivo, 1, dir.path());
    // Both lists are sorted so the comparison ignores the order in which the decoder finds the two
    // barcodes on the page.
    codigos.sort();
    QStringList esperados{danfeteste::chave(nota), contingencia};
    esperados.sort();
    EXPECT_EQ(codigos, esperados);
    const QString texto = danfeteste::textoPDF(arquivo);
    EXPECT_TRUE(texto.contains("DADOS DA NF-E"));
    EXPECT_TRUE(texto.contains(FormatarChaveAcesso(contingencia)));
    EXPECT_FALSE(texto.contains("NÃO ENVIADA"));
    EXPECT_TRUE(texto.contains("DANFE em Contingência - Impresso em decorrência de problemas técnicos"));
}

// The items are replaced by enough to fill exactly three pages. Each page must carry the same key
// barcode and its own "fl. n/3" count, and page 2 shows the continuation heading instead of the
// additional data.
TEST_F(RetratoPDF, KeyBarcodeOnEveryPageOfALongNote)
{
    nota.det.Clear();
    preencherNota(nota, danfeteste::itensParaPaginas(3));
    const QString arquivo = geraPDF();
    ASSERT_EQ(danfeteste::paginasPDF(arquivo), 3);
    for (int p = 1; p <= 3; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(danfeteste::codigosPagina(arquivo, p, dir.path()), QStringList{danfeteste::chave(nota)});
        EXPECT_TRUE(danfeteste::textoPDF(arquivo, p).contains(QStringLiteral("fl. %1/3").arg(p)));
    }
    EXPECT_TRUE(danfeteste::textoPDF(arquivo, 2).contains("CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS"));
    EXPECT_FALSE(danfeteste::textoPDF(arquivo, 2).contains("DADOS ADICIONAIS"));
}

// With FormatarNumeroDocumento the number 1234 prints zero-padded and grouped as 000.001.234;
// without it, as 1234. The series prints as 001 either way.
TEST(RetratoLeiaute, NumberAndSeriesFormats)
{
    for (const bool formatar : {true, false}) {
        Leiaute l;
        l.danfe.FormatarNumeroDocumento = formatar;
        const QString texto = textoPaginas(l.prepara(), 0);
        EXPECT_TRUE(texto.contains(formatar ? "Nº 000.001.234" : "Nº 1234")) << texto.toStdString();
        EXPECT_TRUE(texto.contains("SÉRIE 001"));
    }
}

// Each case gives the count of duplicates, the frame and band heights in design pixels, and the
// last duplicate printed. In every case the band is the frame plus 17.
TEST(RetratoLeiaute, DuplicatesKeepSixtyAndGrowByRows)
{
    struct Caso {
        int duplicatas;
        double quadro, banda;
        int impressas;
    };
    // One duplicate needs a 27 px frame, and five add one 13 px row, which shows four per row.
    // Sixty-one are cut to 60, and 60 / 4 = 15 rows, so 27 + 14 × 13 = 209.
    for (const Caso &c : {Caso{1, 27, 44, 1}, Caso{5, 40, 57, 5}, Caso{61, 27 + 13 * 14, 27 + 13 * 14 + 17, 60}}) {
        SCOPED_TRACE(c.duplicatas);
        Leiaute l;
        for (int i = 0; i < c.duplicatas; ++i) {
            TDupCollectionItem &d = *l.nota.cobr.dup.Add();
            d.nDup = QStringLiteral("DUP%1").arg(i + 1);
            d.dVenc = QDateTime(QDate(2024, 4, 15), QTime());
            d.vDup = nfeteste::d("10");
        }
        const auto paginas = l.prepara();
        EXPECT_DOUBLE_EQ(l.forma.rlbFatura->altura, Px(c.banda));
        EXPECT_DOUBLE_EQ(l.forma.rlbFatura->Elemento("rliFatura").area.height(), Px(c.quadro));
        const QRectF quadro = l.forma.rlbFatura->Elemento("rliFatura").area;
        int divisores = 0;
        for (const kv::ElementoRel &e : l.forma.rlbFatura->elementos)
            if (e.nome == "rliFaturaDivisor") {
                ++divisores;
                EXPECT_DOUBLE_EQ(e.area.top(), quadro.top());
                EXPECT_DOUBLE_EQ(e.area.height(), quadro.height());
            }
        // Three dividers split the frame into four columns. Each divider must start and end with
        // the frame, so it grows with the rows.
        EXPECT_EQ(divisores, 3);
        const QString texto = textoPaginas(paginas, 0);
        const QStringList textos = paginas[0].Textos();
        EXPECT_TRUE(textos.contains(QStringLiteral("DUP%1").arg(c.impressas)));
        EXPECT_FALSE(textos.contains(QStringLiteral("DUP%1").arg(c.impressas + 1)));
    }
}

// By default the discount column shows and the quantity is 45 px wide. Under idaiComValor with no
// discount anywhere in the note, the column hides and its room goes to the three value columns.
TEST(RetratoLeiaute, HiddenDiscountColumnSharesItsWidth)
{
    Leiaute shown;
    shown.prepara();
    EXPECT_TRUE(shown.forma.DescontoVisivel());
    EXPECT_DOUBLE_EQ(shown.forma.rlbItens->Elemento("txtQuantidade").area.width(), Px(45));

    Leiaute l;
    l.danfe.ImprimeDescAcrescItem = idaiComValor;
    l.prepara();
    EXPECT_FALSE(l.forma.DescontoVisivel());
    EXPECT_FALSE(l.forma.rlbItens->Elemento("txtValorDesconto").visivel);
    // (553 - 359 - 12) / 3 = 60.67 -> 61 each; the total ends where the
    // discount ended.
    const auto &q = l.forma.rlbItens->Elemento("txtQuantidade").area;
    const auto &u = l.forma.rlbItens->Elemento("txtValorUnitario").area;
    const auto &t = l.forma.rlbItens->Elemento("txtValorTotal").area;
    EXPECT_DOUBLE_EQ(q.width(), Px(61));
    EXPECT_DOUBLE_EQ(u.left(), Px(359 + 61 + 4));
    EXPECT_DOUBLE_EQ(u.width(), Px(61));
    EXPECT_DOUBLE_EQ(t.left(), Px(359 + 61 + 4 + 61 + 4));
    EXPECT_DOUBLE_EQ(t.right(), Px(553));
    EXPECT_TRUE(l.forma.rlbCabecalhoItens->Elemento("lblQuantidade").texto == "QUANTIDADE");

    // Any note-level discount shows the column again, even under idaiComValor.
    Leiaute comDesconto;
    comDesconto.danfe.ImprimeDescAcrescItem = idaiComValor;
    comDesconto.nota.total.ICMSTot.vDesc = nfeteste::d("1");
    comDesconto.prepara();
    EXPECT_TRUE(comDesconto.forma.DescontoVisivel());
}

// The row height follows EspacoEntreProdutos but does not go below 12 in these cases: 7 gives 12,
// 12 gives 12, and 20 gives 20. The item band takes the same height.
TEST(RetratoLeiaute, ItemRowHeightFromTheSpacing)
{
    for (const auto &[espaco, altura] : {std::pair{7, 12}, std::pair{12, 12}, std::pair{20, 20}}) {
        Leiaute l;
        l.danfe.EspacoEntreProdutos = espaco;
        l.prepara();
        EXPECT_EQ(l.forma.AlturaLinhaItem(), altura);
        EXPECT_DOUBLE_EQ(l.forma.rlbItens->altura, Px(altura));
    }
}

// One volume is compared with three. Each extra volume adds a 12 px line, so the frame and the
// band both grow by 2 × 12 = 24.
TEST(RetratoLeiaute, EachVolumeTakesALineAndTheFrameGrows)
{
    Leiaute um;
    um.nota.transp.vol.Add()->qVol = 1;
    um.prepara();
    Leiaute tres;
    for (int i = 0; i < 3; ++i) {
        TVolCollectionItem &v = *tres.nota.transp.vol.Add();
        v.qVol = i + 1;
        v.esp = QStringLiteral("CAIXA%1").arg(i + 1);
        v.pesoB = nfeteste::d("12.5");
    }
    const auto paginas = tres.prepara();
    const double rotulo = um.forma.rlbTransp->Elemento("rllTransQTDE").area.height();
    EXPECT_DOUBLE_EQ(tres.forma.rlbTransp->Elemento("rliTransp").area.height(),
                     um.forma.rlbTransp->Elemento("rliTransp").area.height() + 2 * Px(12));
    EXPECT_DOUBLE_EQ(tres.forma.rlbTransp->altura - um.forma.rlbTransp->altura, 2 * Px(12));
    // rllTransEspecie2 must lie two lines under rllTransEspecie, matching two extra volumes.
    EXPECT_DOUBLE_EQ(tres.forma.rlbTransp->Elemento("rllTransEspecie2").area.top() -
                         tres.forma.rlbTransp->Elemento("rllTransEspecie").area.top(),
                     2 * Px(12));
    EXPECT_GT(rotulo, 0);
    const QString texto = textoPaginas(paginas, 0);
    for (const char *esp : {"CAIXA1", "CAIXA2", "CAIXA3"})
        EXPECT_TRUE(texto.contains(esp)) << esp;
    // Each volume's gross weight of 12.5 prints with three decimals as "12,500", once per volume.
    EXPECT_EQ(texto.count("12,500"), 3);
}

// The test measures how many whole lines the memo holds, then builds text that wraps to at least
// two lines more. The 1e-6 keeps a quotient that falls just under an integer from being rounded
// down a line.
TEST(RetratoLeiaute, AdditionalDataTooLongContinuesOnTheNextPage)
{
    // Find how many words fill the box, then add two lines' worth.
    Leiaute medida;
    medida.prepara();
    kv::ElementoRel memo = medida.forma.rlbDadosAdicionais->Elemento("rlmDadosAdicionais");
    const int cabem = int(memo.area.height() / kv::AlturaLinha(memo) + 1e-6);
    QStringList palavras;
    for (int i = 0;; ++i) {
        palavras << QStringLiteral("palavra%1").arg(i);
        memo.texto = palavras.join(' ');
        // The loop stops at the first word count that wraps to more than cabem + 1 lines, so the
        // text overflows the box by at least two lines.
        if (kv::QuebraLinhas(memo, memo.area.width()).size() > cabem + 1)
            break;
    }
    const QString texto = palavras.join(' ');

    Leiaute l;
    l.nota.infAdic.infCpl = texto;
    const auto paginas = l.prepara();
    // The overflow must go to a second page instead of shrinking or cutting the text.
    ASSERT_EQ(paginas.size(), 2u);
    const kv::ElementoRel &caixa = l.forma.rlbDadosAdicionais->Elemento("rlmDadosAdicionais");
    const QStringList noQuadro = caixa.texto.split(' ');
    ASSERT_FALSE(noQuadro.isEmpty());
    // The box on page 1 keeps exactly as many lines as fit.
    EXPECT_EQ(kv::QuebraLinhas(caixa, caixa.area.width()).size(), cabem);
    // Whole words on page 1, the rest from the next word on page 2.
    EXPECT_TRUE(palavras.contains(noQuadro.last())) << noQuadro.last().toStdString();
    const QString pagina1 = textoPaginas(paginas, 0);
    const QString pagina2 = textoPaginas(paginas, 1);
    EXPECT_FALSE(pagina1.contains("CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES"));
    EXPECT_TRUE(pagina2.contains("CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES"));
    // The box holds words 0 to n-1 in order, so index n is the first word left for page 2.
    const QString seguinte = palavras[noQuadro.size()];
    EXPECT_TRUE(pagina2.contains(seguinte + ' ') || pagina2.contains(seguinte + '\n')) << seguinte.toStdString();
    EXPECT_TRUE(pagina2.contains(palavras.last()));
    // That word followed by a space must not be on page 1, so no word is split or repeated across
    // the break.
    EXPECT_FALSE(pagina1.contains(seguinte + ' '));

    // Allowed on page 1, it follows the items there.
    Leiaute mesma;
    // With continuation allowed on page 1, the same text follows the items there and the note
    // takes one page.
    mesma.danfe.ImprimeContinuacaoDadosAdicionaisPrimeiraPagina = true;
    mesma.nota.infAdic.infCpl = texto;
    EXPECT_EQ(mesma.prepara().size(), 1u);
}

// Only filled data brings a band. The delivery address shows its band, and the pickup band stays
// hidden. A bill number shows the invoice block, and a service value shows the ISSQN block. With
// no duplicates or payments, neither heading prints, and an untouched note shows neither the
// invoice nor the ISSQN block.
TEST(RetratoLeiaute, OptionalBandsByTheirRules)
{
    Leiaute l;
    l.nota.entrega.xLgr = QStringLiteral("RUA DA ENTREGA");
    l.nota.entrega.xNome = QStringLiteral("DEPOSITO CENTRAL");
    l.nota.cobr.fat.nFat = QStringLiteral("FAT-1");
    l.nota.emit_.IM = QStringLiteral("12345");
    l.nota.total.ISSQNtot.vServ = nfeteste::d("10");
    const QString texto = textoPaginas(l.prepara(), 0);
    EXPECT_FALSE(l.forma.rlbRetirada->visivel);
    EXPECT_TRUE(l.forma.rlbEntrega->visivel);
    EXPECT_TRUE(texto.contains("INFORMAÇÕES DO LOCAL DE ENTREGA"));
    EXPECT_TRUE(texto.contains("DEPOSITO CENTRAL"));
    EXPECT_TRUE(texto.contains("DADOS DA FATURA"));
    EXPECT_TRUE(texto.contains("FAT-1"));
    EXPECT_TRUE(texto.contains("CÁLCULO DO ISSQN"));
    EXPECT_FALSE(texto.contains("DUPLICATAS"));
    EXPECT_FALSE(texto.contains("PAGAMENTO"));

    Leiaute sem;
    const QString t2 = textoPaginas(sem.prepara(), 0);
    EXPECT_FALSE(t2.contains("CÁLCULO DO ISSQN"));
    EXPECT_FALSE(t2.contains("DADOS DA FATURA"));
}

// With the bar stub, the receipt header is 85 px with the summary line and 65 px without it, so
// the summary costs 20 px. Its barcode element carries the key either way.
TEST(RetratoLeiaute, BarStubAndGrowingAdditionalData)
{
    for (const auto &[resumo, altura] : {std::pair{true, 85}, std::pair{false, 65}}) {
        Leiaute l;
        l.danfe.PosCanhotoLayout = prlBarra;
        l.danfe.ExibeResumoCanhoto = resumo;
        const auto paginas = l.prepara();
        EXPECT_DOUBLE_EQ(l.forma.rlbReciboHeader->altura, Px(altura));
        EXPECT_EQ(l.forma.rlbReciboHeader->Elemento("rlbCodigoBarrasCanhoto").texto, danfeteste::chave(l.nota));
        EXPECT_EQ(paginas[0].Textos().contains(QStringLiteral("EMISSÃO: 15/03/2024  -  DEST. / REM.: Comércio de Peças "
                                                              "São João Ltda  -  VALOR TOTAL: R$ 200,00")),
                  resumo);
    }

    // Growing instead of continuing: one page, the box below the text.
    Leiaute l;
    // Growing instead of continuing: the 20 lines joined by '|' push the band past its fixed 169
    // px and keep the note on one page. The frame ends 10 px under the memo.
    l.danfe.ExpandirDadosAdicionaisAuto = true;
    QStringList linhas;
    for (int i = 0; i < 20; ++i)
        linhas << QStringLiteral("LINHA %1").arg(i + 1);
    l.nota.infAdic.infCpl = linhas.join('|');
    const auto paginas = l.prepara();
    ASSERT_EQ(paginas.size(), 1u);
    kv::BandaRel &b = *l.forma.rlbDadosAdicionais;
    EXPECT_GT(b.altura, Px(169));
    EXPECT_DOUBLE_EQ(b.Elemento("rliDadosAdicionais").area.bottom(),
                     b.Elemento("rlmDadosAdicionais").area.bottom() + Px(10));
    EXPECT_TRUE(paginas[0].Textos().contains("LINHA 20"));
}

// A 40 × 20 grey image is used as the logo. Each case sets options on the component and expects
// the logo's area in design pixels, and whether the issuer's name is still printed. The expanded
// logo takes the name's room.
TEST(RetratoLeiaute, LogoPlacesAndWatermark)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath("logo.png");
    QImage imagem(40, 20, QImage::Format_RGB32);
    imagem.fill(Qt::gray);
    ASSERT_TRUE(imagem.save(arquivo));

    struct Caso {
        const char *nome;
        std::function<void(TRURoNFeDANFeRL &)> opcoes;
        QRectF logo;  // design pixels
        bool nomeImpresso;
    };
    const Caso casos[] = {
        {"beside", [](auto &) {}, QRectF(4, 14, 90, 90), true},
        {"above", [](auto &d) { d.LogoemCima = true; }, QRectF(8, 16, 258, 42), true},
        {"given size", [](auto &d) { d.TamanhoLogoWidth = 60; d.TamanhoLogoHeight = 30; }, QRectF(4, 3, 60, 30), true},
        {"expanded", [](auto &d) { d.ExpandeLogoMarca = true; }, QRectF(2, 14, 268, 101), false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Leiaute l;
        l.danfe.Logo = arquivo;
        c.opcoes(l.danfe);
        l.prepara();
        const QRectF &a = l.forma.rlbEmitente->Elemento("rliLogo").area;
        EXPECT_EQ(a, QRectF(Px(c.logo.x()), Px(c.logo.y()), Px(c.logo.width()), Px(c.logo.height())));
        bool temNome = false;
        for (const kv::ElementoRel &e : l.forma.rlbEmitente->elementos)
            temNome = temNome || e.nome == "rlmEmitente";
        EXPECT_EQ(temNome, c.nomeImpresso);
    }

    // The bands are picked by type and height, because a type may occur more than once on a page.
    // The watermark's area is relative to the item heading band, so that band's top is added
    // before comparing with the midpoint between the two bands, within 1 px.
    Leiaute l;
    l.danfe.MarcadAgua = arquivo;
    const auto paginas = l.prepara();
    const kv::ElementoRel &marca = l.forma.rlbCabecalhoItens->Elemento("rliMarcaDagua1");
    // Centred between the items' heading and the additional data of page 1.
    double topoItens = 0, topoDados = 0;
    for (const kv::BandaPagina &b : paginas[0].bandas) {
        if (b.tipo == kv::TipoBanda::CabecalhoColunas && b.altura == Px(31))
            topoItens = b.topo;
        if (b.tipo == kv::TipoBanda::RodapePagina && b.altura == Px(169))
            topoDados = b.topo;
    }
    ASSERT_GT(topoDados, topoItens);
    EXPECT_NEAR(topoItens + marca.area.center().y(), (topoItens + topoDados) / 2, 1.0);
}
