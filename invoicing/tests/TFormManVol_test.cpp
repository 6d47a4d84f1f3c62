// The volumes of an invoice and their labels: the volume count read from
// the issued count while empty, the refusal for an authorised NF-e, and
// the text labels (cells, rows, first-print layout, printer set-up) byte
// for byte.

#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "core/SaidaImpressao.h"
#include "invoicing/maintenance/EtiquetasVolume.h"
#include "invoicing/maintenance/TFormManVol.h"
#include "invoicing/tests/ApoioFaturamento.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/tests/ApoioRetaguardaPedido.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// A label cell of the printout.
QByteArray cel(const char *texto)
{
    // Pads to 56 bytes with spaces. Longer text is kept whole, since leftJustified does not
    // truncate by default.
    return QByteArray(texto).leftJustified(56, ' ');
}

// Cells are concatenated and end with CRLF, so a two-cell row is 112 bytes plus "\r\n".
QByteArray linha(std::initializer_list<const char *> celulas)
{
    QByteArray l;
    for (const char *c : celulas)
        l += cel(c);
    return l + "\r\n";
}

// Reads the whole file. An unopened QFile reads as empty, so a missing file fails the comparison
// instead of throwing.
QByteArray le(const QString &caminho)
{
    QFile f(caminho);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Invoice 900 (number 123) of company 10 to MERCADO AZUL, volume count
// empty and issued with 3; 901 issued by the partner; 902 an authorised
// NF-e. Label configuration 7 has 2 labels per row, 8 none.
struct VolumesNota : ::testing::Test, kv::test::BancoFaturamento {
    // The temporary directory serves as config home and desktop, so the label file lands inside it
    // and is removed with the fixture.
    QTemporaryDir desktop;
    // Saved so the destructor can restore the environment.
    QByteArray configAntes = qgetenv("XDG_CONFIG_HOME");
    // URLs the form asked to open through AbreEnderecoHook.
    QList<QUrl> abertos;
    TFormManVol *f = nullptr;

    VolumesNota()
    {
        tdb.exec(QStringLiteral(
            "update cli set cliruaent = 'RUA DAS FLORES, 10', clibaient = 'CENTRO' where cliparcod = 50;"
            "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nftipoemissao, nfmodelo, "
            "nfvl, nfvol, nfnumvol, nfpvcod, nfespecievolume) values "
            "(900, 10, 50, 123, '1', 'FT', 211, 'P', '55', 100, 0, 3, 77, 'CX'),"
            "(901, 10, 52, 124, '1', 'FT', 211, 'T', '55', 50, 1, 1, null, null),"
            "(902, 10, 51, 125, '1', 'FT', 211, 'P', '55', 70, 2, 2, null, null);"
            "update nfe set nfe_infprot_nprot = '135260000000001' where nfenfcod = 902;"
            "insert into nfe (nfenfcod, nfe_infprot_nprot) select 902, '135260000000001' "
            "where not exists (select 1 from nfe where nfenfcod = 902);"
            "insert into confgetiq (confgetiqid, confgetiqdes, confgetiqce) values (7, 'DUAS', 2), (8, 'NENHUMA', 0);"
            "update conf set conf_usa_nfe = 'S' where confempparcod = 10"));
        // Config home points at the temporary directory, and user-dirs.dirs names it as the
        // desktop folder.
        qputenv("XDG_CONFIG_HOME", desktop.path().toUtf8());
        QFile dirs(desktop.filePath(QStringLiteral("user-dirs.dirs")));
        if (dirs.open(QIODevice::WriteOnly))
            dirs.write("XDG_DESKTOP_DIR=\"" + desktop.path().toUtf8() + "\"\n");
        dirs.close();
        kv::AbreEnderecoHook = [this](const QUrl &u) { abertos << u; };
        kv::MostraEscolhaImpressora = [](const QString &) {
            return kv::EscolhaImpressora{true, kv::DestinoArquivo, 1};
        };
        f = new TFormManVol;
        kv::test::showActive(f);
    }
    // The hooks are reset because the one in AbreEnderecoHook captures this and would outlive the
    // fixture.
    ~VolumesNota() override
    {
        delete f;
        kv::ImprimeEtiquetasHook = {};
        kv::MostraGerenciadorImpressao = {};
        kv::CadastroFolhaEtiquetasHook = {};
        kv::MostraEscolhaImpressora = {};
        kv::AbreEnderecoHook = {};
        // If the variable was empty or unset before, it is unset; otherwise its old value is put
        // back.
        if (configAntes.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", configAntes);
    }
    // The warning a click shows, answered with OK.
    QString aviso(TToolButton *botao)
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        botao->Click();
        return script.shown().empty() ? QString() : script.shown()[0].text.section(u'\n', 1);
    }
    // trim_scale drops trailing zeros, so a stored 3.000 reads "3".
    QString volumeGravado() const { return valor(QStringLiteral("select trim_scale(nfvol) from nf where nfcod = 900")); }
};

// Only own issues ('P') are offered: 900 and 902, not the partner's 901. Invoice 900, with count
// 0, shows its issued 3, and saving only a weight change writes that 3 into nfvol.
TEST_F(VolumesNota, SearchOffersOwnIssuesAndEmptyCountTakesTheIssuedOne)
{
    QStringList oferecidas = kv::test::LinhasDaBusca(f->tbbuscar, 2);
    // Sorted because the search order is not part of the check.
    oferecidas.sort();
    EXPECT_EQ(oferecidas, (QStringList{QStringLiteral("900/123"), QStringLiteral("902/125")}));
    kv::test::EscolheNaBusca(f->tbbuscar, QStringLiteral("nfcod"), 900);
    EXPECT_EQ(f->Edit1->Text(), "MERCADO AZUL");
    EXPECT_EQ(f->DBEditVol->Text(), "3");
    EXPECT_TRUE(f->tbAlterar->isEnabled());

    f->tbAlterar->Click();
    ASSERT_EQ(f->QNF.State(), dsEdit);
    EXPECT_FALSE(f->tbbuscar->isEnabled());
    // The weight is typed with a decimal comma and stored as 12.5.
    f->QNF.FieldByName(QStringLiteral("nfpesobruto"))->SetAsString(QStringLiteral("12,5"));
    f->tbgravar->Click();
    EXPECT_EQ(volumeGravado(), "3");
    EXPECT_EQ(valor(QStringLiteral("select trim_scale(nfpesobruto) || ' ' || nfespecievolume from nf where nfcod = 900")),
              "12.5 CX");
}

// The fiscal documents' one rule: an authorised NF-e, one whose key was
// given, or a cancelled invoice is not altered.
TEST_F(VolumesNota, AnInvoiceThatMayNoLongerBeWrittenCannotBeAltered)
{
    const struct {
        int nota;
        const char *preparo, *aviso;
    } casos[] = {
        {902, "", "Não é possível alterar a nota.\nEssa nota já foi enviada para receita."},
        {900, "insert into nfe (nfenfcod, nfechave) values (900, 'NFe3526')",
         "Não é possível alterar a nota.\nEssa nota já foi enviada para receita."},
        {900, "update nf set nfnfechave = null where nfcod = 900; update nfe set nfechave = null where nfenfcod = 900; "
              "update nf set nfsta = 'EX' where nfcod = 900",
         "Não é possível alterar a nota.\nEssa nota está cancelada."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.preparo);
        if (*c.preparo)
            tdb.exec(c.preparo);
        f->CarregaNota(c.nota);
        EXPECT_EQ(aviso(f->tbAlterar), QString::fromUtf8(c.aviso));
        EXPECT_EQ(f->QNF.State(), dsBrowse);
    }
}

// Another workstation sends the NF-e between our Alterar and Gravar: the
// save is refused by the statement itself and writes nothing.
TEST_F(VolumesNota, AProtocolStoredAfterAlterarRefusesTheSave)
{
    f->CarregaNota(900);
    f->tbAlterar->Click();
    ASSERT_EQ(f->QNF.State(), dsEdit);
    f->QNF.FieldByName(QStringLiteral("nfvol"))->SetAsString(QStringLiteral("5"));
    f->QNF.FieldByName(QStringLiteral("nfpesobruto"))->SetAsString(QStringLiteral("9"));
    // The protocol is stored for 900 only after Alterar.
    tdb.exec(QStringLiteral("update nfe set nfe_infprot_nprot = '135260000000002' where nfenfcod = 900;"
                            "insert into nfe (nfenfcod, nfe_infprot_nprot) select 900, '135260000000002' "
                            "where not exists (select 1 from nfe where nfenfcod = 900)"));

    EXPECT_EQ(aviso(f->tbgravar), "Não é possível alterar a nota.\nEssa nota já foi enviada para receita.");
    // Nothing is written: nfvol is still 0 and the weight null, shown as '-'.
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('|', trim_scale(nfvol), coalesce(trim_scale(nfpesobruto)::text, "
                                   "'-')) from nf where nfcod = 900")),
              "0|-");
    // The form drops the typed values, shows the issued 3 again, and re-enables the search.
    EXPECT_EQ(f->QNF.State(), dsBrowse);
    EXPECT_FALSE(f->QNF.UpdatesPending());
    EXPECT_EQ(f->DBEditVol->Text(), "3");
    EXPECT_TRUE(f->tbbuscar->isEnabled());
}

// The graphic mode hands the invoice's order to the print manager; nothing
// is printed while no invoice is loaded. "+" opens the label layout
// register when the program has it.
TEST_F(VolumesNota, GraphicModeThroughThePrintManagerAndTheLayoutRegister)
{
    QStringList pedidos;
    kv::MostraGerenciadorImpressao = [&](const QString &relatorio, const QString &parametros) {
        pedidos << relatorio + QLatin1Char(' ') + parametros;
    };
    // Without a loaded invoice, nothing is sent.
    f->tbImprimirClick(nullptr);
    EXPECT_TRUE(pedidos.isEmpty());
    kv::test::EscolheNaBusca(f->tbbuscar, QStringLiteral("nfcod"), 900);
    ASSERT_EQ(f->ComboModImpr->ItemIndex(), 0);
    EXPECT_TRUE(f->tbImprimir->isEnabled());
    f->tbImprimir->Click();
    // The parameter is invoice 900's order, 77 (nfpvcod).
    EXPECT_EQ(pedidos, QStringList{QStringLiteral("ETIQUETA_VOLUME P_PVCOD=77")});

    // Without a hook the click throws; once the hook is set, one click calls it once.
    EXPECT_THROW(f->sbLayNovo->Click(), kv::BaseException);
    int aberto = 0;
    kv::CadastroFolhaEtiquetasHook = [&] { ++aberto; };
    f->sbLayNovo->Click();
    EXPECT_EQ(aberto, 1);
}

TEST_F(VolumesNota, LabelPrinterNeedsALayoutAndPrintsTheInvoiceOnce)
{
    f->CarregaNota(900);
    f->ComboModImpr->SetItemIndex(2);
    QList<TZebraItem> impressos;
    int layout = 0, intervalo = 0;
    kv::ImprimeEtiquetasHook = [&](int l, const QList<TZebraItem> &itens, int i, kv::MemoBase *) {
        layout = l;
        impressos = itens;
        intervalo = i;
    };
    // Mode 2 with no layout code warns and never reaches the print hook.
    EXPECT_EQ(aviso(f->tbImprimir), "Selecione um layout de impressão Zebra.");
    EXPECT_EQ(layout, 0);
    f->EditLayEtiqCod->SetText(QStringLiteral("5"));
    EXPECT_EQ(aviso(f->tbImprimir), QString());
    EXPECT_EQ(layout, 5);
    ASSERT_EQ(impressos.size(), 1);
    EXPECT_EQ(impressos[0].Codigo, "900");
    EXPECT_EQ(impressos[0].Copias, 1);
    // With layout 5, one item with code "900" and 1 copy is printed at an interval of 1000.
    EXPECT_EQ(intervalo, 1000);
}

TEST_F(VolumesNota, TextLabelsWithoutLabelsPerRowAreRefusedBeforeAnything)
{
    f->CarregaNota(900);
    f->ComboModImpr->SetItemIndex(1);
    bool perguntou = false;
    kv::MostraEscolhaImpressora = [&](const QString &) {
        perguntou = true;
        return kv::EscolhaImpressora{true, kv::DestinoArquivo, 1};
    };
    // With no code, configuration 8 (zero per row) or a code with no configuration, each click
    // throws before the printer is asked and before any file is written.
    for (const char *configuracao : {"", "8", "99"}) {
        SCOPED_TRACE(configuracao);
        f->EditLayEtiqCod->SetText(QString::fromLatin1(configuracao));
        EXPECT_THROW(f->tbImprimirClick(nullptr), Exception);
    }
    EXPECT_FALSE(perguntou);
    EXPECT_FALSE(QFile::exists(kv::ArquivoEtiquetasVolume()));
}

// Four volumes at two per row: two normal rows, numbered across them.
TEST_F(VolumesNota, TextLabelsIntoTheDesktopFileCarryNoPrinterSetUp)
{
    f->CarregaNota(900);
    f->QNF.Edit();
    f->QNF.FieldByName(QStringLiteral("nfvol"))->SetAsString(QStringLiteral("4"));
    // The count of 4 is saved first, so the labels number volumes out of 4.
    f->tbgravarClick(nullptr);
    f->ComboModImpr->SetItemIndex(1);
    f->EditLayEtiqCod->SetText(QStringLiteral("7"));
    f->tbImprimirClick(nullptr);

    // This byte opens the first line and the city line of each row.
    const QByteArray so("\x0e");
    const QByteArray a = so + linha({"NOTA FISCAL: 000123", "NOTA FISCAL: 000123"});
    const QByteArray cabeca = a + linha({"AZUL", "AZUL"}) + linha({"RUA DAS FLORES, 10", "RUA DAS FLORES, 10"})
                              + linha({"CENTRO", "CENTRO"}) + so + linha({"CAMPINAS-SP", "CAMPINAS-SP"});
    // Four volumes at two per row make two rows (1–2 and 3–4). The header repeats per row and each
    // row ends with two blank lines.
    const QByteArray esperado = cabeca + linha({"1 de 4 Volume(s)", "2 de 4 Volume(s)"}) + "\r\n\r\n" + cabeca
                                + linha({"3 de 4 Volume(s)", "4 de 4 Volume(s)"}) + "\r\n\r\n";
    // The file on the desktop is opened once through the hook.
    const QString arquivo = QDir(desktop.path()).filePath(QStringLiteral("Volume.txt"));
    EXPECT_EQ(le(arquivo), esperado);
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_EQ(abertos[0].toLocalFile(), arquivo);
}

// A first print of 3 volumes at 2 per row: one first-print row (6 lines),
// then a normal row (8 lines) with the first print's texts and a blank
// position; the switch is left unchecked. A printer gets its set-up first.
TEST_F(VolumesNota, FirstPrintRowThenNormalRowsOnAPrinter)
{
    f->CarregaNota(900);
    // The chosen printer destination is a path in the temporary directory, so the bytes sent can
    // be read back.
    const QString porta = QDir(desktop.path()).filePath(QStringLiteral("lp0"));
    kv::MostraEscolhaImpressora = [&](const QString &) { return kv::EscolhaImpressora{true, porta, 1}; };
    f->ComboModImpr->SetItemIndex(1);
    f->EditLayEtiqCod->SetText(QStringLiteral("7"));
    f->CheckPri->SetChecked(true);
    f->tbImprimirClick(nullptr);

    const QByteArray so("\x0e");
    // The length is given explicitly because the bytes include a zero, which would end a C string.
    const QByteArray setup = QByteArray("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x4f\x1b\x30\x1b\x4a\x02", 14);
    // In the first-print layout, district and city share one line and the byte appears once, so
    // the header is 4 lines.
    const QByteArray cabeca = so + linha({"NOTA FISCAL: 000123", "NOTA FISCAL: 000123"}) + linha({"AZUL", "AZUL"})
                              + linha({"RUA DAS FLORES, 10", "RUA DAS FLORES, 10"})
                              + linha({"CENTRO CAMPINAS-SP", "CENTRO CAMPINAS-SP"});
    // First row: 4 header lines, the volume line and "  \r\n" make 6. Second row: 4 header lines,
    // the byte line, volume 3 beside an empty cell, and two blank lines make 8. That totals 14.
    const QByteArray esperado = setup + cabeca + linha({"1 de 3 Volume(s)", "2 de 3 Volume(s)"}) + "  \r\n" + cabeca
                                + so + "\r\n" + linha({"3 de 3 Volume(s)", ""}) + "\r\n\r\n";
    EXPECT_EQ(le(porta), esperado);
    EXPECT_EQ(QByteArray(le(porta)).count("\r\n"), 14);
    // The first-print switch is unchecked after printing, and nothing is opened when printing to a
    // printer.
    EXPECT_FALSE(f->CheckPri->Checked());
    EXPECT_TRUE(abertos.isEmpty());
}

} // namespace
