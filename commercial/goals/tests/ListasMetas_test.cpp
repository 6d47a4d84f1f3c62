// The standing goal lists of customers, sellers and support sellers: each
// posted row written at once (the first row of a customer written by two
// workstations at once leaves one row, the later values standing), the
// bonuses stored, a failed write reported, F9 and F10 over every row, the
// title search, closing with a row in edit, and the text report's pages.

#include "commercial/goals/TFormMetaVendedorApoio.h"
#include "commercial/goals/TFrmMetaCLI.h"
#include "commercial/goals/TFrmMetaRCA.h"

#include "commercial/goals/tests/ApoioMetas.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/report/Pintura.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <QBuffer>
#include <QInputDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

using kv::test::TextoMensagem;

// Answers the input dialog with the text; gives the messages shown after it.
QStringList responde(const QString &texto, const std::function<void()> &acao, QString *pergunta = nullptr)
{
    // result(1) answers the next message box after the input dialog; the loop starts at 1 to leave
    // out the first dialog shown, the input dialog itself.
    kv::ModalScript script;
    // Records the question as "title|label" so the tests can check its wording, then types the
    // answer and accepts.
    script.answer(kv::ModalAnswer::with<QInputDialog>([texto, pergunta](QInputDialog &d) {
        if (pergunta)
            *pergunta = d.windowTitle() + QLatin1Char('|') + d.labelText();
        d.setTextValue(texto);
        d.accept();
    }));
    script.result(1);
    acao();
    QStringList textos;
    for (std::size_t i = 1; i < script.shown().size(); ++i)
        textos << TextoMensagem(script.shown()[i].text);
    return textos;
}

// Each test gets its own goal database; the destructor deletes whichever of the three forms a test
// opened.
struct ListasMetas : ::testing::Test, kv::test::BancoMetas {
    ~ListasMetas() override
    {
        delete FrmMetaCLI;
        delete FrmMetaRCA;
        delete FormMetaVendedorApoio;
    }

    // Finds the row through the definition's code column and puts it in edit. On a failed locate,
    // the ASSERT returns only from this helper and reports the code. Values go in as text, such as
    // the decimal comma "1500,5".
    static void edita(kv::FormListaMetas *f, int codigo, std::initializer_list<std::pair<const char *, const char *>> v)
    {
        ASSERT_TRUE(f->QueryLista.Locate(f->Definicao().colunaCodigo, codigo)) << codigo;
        f->QueryLista.Edit();
        for (const auto &[campo, valor] : v)
            f->QueryLista.FieldByName(QLatin1String(campo))->SetAsString(QString::fromUtf8(valor));
    }
    // Opens the screen through the registry, which sets the global returned here.
    static TFrmMetaRCA *vendedores()
    {
        kv::MostraTela(QStringLiteral("TFrmMetaRCA"));
        return FrmMetaRCA;
    }
    QString metasClientes() const
    {
        // One "code value mix bonus_value bonus_mix" entry per stored row, joined by ", ".
        // concat_ws skips nulls, so a row without bonuses ends after the mix ("31 99.00 0"), and
        // an empty table gives "".
        return noBanco("select coalesce(string_agg(concat_ws(' ', mc_cliparcod, mc_valor::numeric(14, 2), mc_mix, "
                       "mc_bonus_valor::numeric(14, 2), mc_bonus_mix::numeric(14, 2)), ', ' order by mc_cliparcod), "
                       "'') from meta_cliente");
    }
    QString metasVendedores() const
    {
        return noBanco("select coalesce(string_agg(concat_ws(' ', mr_rcaparcod, mr_valor::numeric(14, 2), mr_mix, "
                       "mr_bonus_valor::numeric(14, 2), mr_bonus_mix::numeric(14, 2)), ', ' order by mr_rcaparcod), "
                       "'') from meta_rca");
    }
};

TEST_F(ListasMetas, ACustomersFirstPostInsertsItsRowWithTheBonusesAndTheNextUpdatesIt)
{
    kv::MostraTela(QStringLiteral("TFrmMetaCLI"));
    TFrmMetaCLI *f = FrmMetaCLI;
    EXPECT_TRUE(f->Caption().endsWith(" - [ANA]"));
    // Nothing to print until the customers are selected.
    {
        kv::ModalScript script;
        script.result(1);
        // Printing before any selection only shows the message.
        f->tb_imprimirClick(nullptr);
        EXPECT_EQ(TextoMensagem(script.last().text), "VOCÊ DEVE PRIMEIRO SELECIONAR UM R.C.A E A LOCALIDADE.");
    }
    f->EditRCA->SetText(QStringLiteral("10"));
    f->tb_selecionarClick(nullptr);
    // Seller 10 has customers 30 and 31; with the filter cleared, customer 32 of an inactive
    // partner is listed as well.
    EXPECT_EQ(f->QueryLista.RecordCount(), 2);
    // Without filters every customer, of inactive partners too.
    f->EditRCA->SetText(QString());
    f->tb_selecionarClick(nullptr);
    EXPECT_EQ(f->QueryLista.RecordCount(), 3);

    edita(f, 30, {{"mc_valor", "1500,5"}, {"mc_bonus_valor", "30"}, {"mc_bonus_mix", "2"}});
    f->QueryLista.Post();
    // The first post inserts the row; the untyped mix is stored as 0, and the second post updates
    // that same row.
    EXPECT_EQ(metasClientes(), "30 1500.50 0 30.00 2.00");
    edita(f, 30, {{"mc_mix", "12"}});
    f->QueryLista.Post();
    EXPECT_EQ(metasClientes(), "30 1500.50 12 30.00 2.00");

    // Closing with a row in edit: "Sim" posts it, and so writes it.
    edita(f, 31, {{"mc_valor", "99"}});
    kv::ModalScript script;
    script.press(QStringLiteral("&Sim"));
    f->Close();
    EXPECT_EQ(TextoMensagem(script.last().text), "Deseja salvar alterações antes de sair?");
    EXPECT_EQ(metasClientes(), "30 1500.50 12 30.00 2.00, 31 99.00 0");
}

TEST_F(ListasMetas, TwoWorkstationsWritingACustomersFirstRowLeaveOneRowWithTheLaterValues)
{
    kv::MostraTela(QStringLiteral("TFrmMetaCLI"));
    TFrmMetaCLI *f = FrmMetaCLI;
    f->tb_selecionarClick(nullptr);
    // Workstation B writes the customer's first row and has not committed
    // when this one posts its own.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    estacaoB.Execute(QStringLiteral("insert into meta_cliente (mc_cliparcod, mc_valor, mc_mix) values (30, 500, 5)"));
    edita(f, 30, {{"mc_valor", "700"}, {"mc_mix", "7"}});
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    kv::ModalScript script;
    f->QueryLista.Post();
    terminaB.join();
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(metasClientes(), "30 700.00 7");
}

TEST_F(ListasMetas, ARowThatCannotBeWrittenIsReportedAndKeepsItsValue)
{
    // The trigger rejects every write to meta_rca, so the post fails; the error text is shown, the
    // field keeps 250 and the table stays empty.
    tdb.exec(R"(create function recusa_meta() returns trigger language plpgsql as $$
                begin raise exception 'metas do vendedor bloqueadas'; end $$;
                create trigger recusa_meta before insert or update on meta_rca for each row
                execute function recusa_meta())");
    TFrmMetaRCA *f = vendedores();
    edita(f, 11, {{"mr_valor", "250"}});
    kv::ModalScript script;
    script.result(1);
    f->QueryLista.Post();
    EXPECT_EQ(TextoMensagem(script.last().text), "metas do vendedor bloqueadas");
    EXPECT_EQ(f->QueryLista.FieldByName(QStringLiteral("mr_valor"))->AsInteger(), 250);
    EXPECT_EQ(metasVendedores(), "");
}

TEST_F(ListasMetas, F10ReadjustsTheFirstValueTargetToCentsWithHalvesToEven)
{
    // Worked cases: 2,5 % of 0.10 is 0.1025, which rounds to 0.10; 25 % of 0.10 is 0.125, which
    // goes to the even 0.12. Both "0" and the non-number "dez" leave the targets unchanged and
    // show no message.
    struct Caso {
        const char *percentual;
        const char *antes;  // the two sellers' stored targets
        const char *depois;
    } casos[] = {
        {"10", "100, 40", "10 110.00 0, 11 44.00 0"},
        {"2,5", "40, 0.10", "10 41.00 0, 11 0.10 0"},
        {"-10", "100, 40", "10 90.00 0, 11 36.00 0"},
        // 0.125 goes to the even cent.
        {"25", "100, 0.10", "10 125.00 0, 11 0.12 0"},
        {"0", "100, 40", "10 100.00 0, 11 40.00 0"},
        {"dez", "100, 40", "10 100.00 0, 11 40.00 0"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.percentual);
        const QStringList antes = QString::fromLatin1(c.antes).split(QStringLiteral(", "));
        tdb.exec(QStringLiteral("delete from meta_rca; insert into meta_rca (mr_rcaparcod, mr_valor, mr_mix) values "
                                "(10, %1, 0), (11, %2, 0)")
                     .arg(antes[0], antes[1]));
        // The screen is reopened for every case so it reads the rows just inserted.
        delete FrmMetaRCA;
        TFrmMetaRCA *f = vendedores();
        // Column 2 is the value target, as the question "Mt.Valor" confirms.
        f->DBGrid1->SetSelectedIndex(2);
        QString pergunta;
        EXPECT_EQ(responde(QString::fromUtf8(c.percentual), [f] { f->AjusteAutomatico(); }, &pergunta), QStringList());
        EXPECT_EQ(pergunta, "Reajuste Automático|Reajustar o Mt.Valor em : %");
        EXPECT_EQ(metasVendedores(), c.depois);
        EXPECT_EQ(f->StatusBar1->Panels(1)->Text(), "");
    }
    // On another column F10 asks nothing.
    FrmMetaRCA->DBGrid1->SetSelectedIndex(3);
    kv::ModalScript nada;
    FrmMetaRCA->AjusteAutomatico();
    EXPECT_TRUE(nada.shown().empty());
}

TEST_F(ListasMetas, F9GivesTheTypedValueToEveryRowAndRefusesANonNumber)
{
    TFrmMetaRCA *f = vendedores();
    f->DBGrid1->SetSelectedIndex(3);
    QString pergunta;
    // Only the listed sellers 10 and 11 receive 15; inactive seller 12 gets no row.
    EXPECT_EQ(responde(QStringLiteral("15"), [f] { f->MesmoValor(); }, &pergunta), QStringList());
    EXPECT_EQ(pergunta, "Mesmo valor|Atribuir para Mt.Mix o Valor: ");
    EXPECT_EQ(metasVendedores(), "10 0.00 15, 11 0.00 15");
    // The typed bonuses are stored too.
    f->DBGrid1->SetSelectedIndex(4);
    // Column 4 takes the value bonus; the mix bonus stays null, so each entry ends at 12.50.
    EXPECT_EQ(responde(QStringLiteral("12,5"), [f] { f->MesmoValor(); }), QStringList());
    EXPECT_EQ(metasVendedores(), "10 0.00 15 12.50, 11 0.00 15 12.50");
    f->DBGrid1->SetSelectedIndex(3);
    // A fraction is refused on the mix column, and the stored rows stay as they were.
    EXPECT_EQ(responde(QStringLiteral("1,5"), [f] { f->MesmoValor(); }),
              QStringList{QStringLiteral("Valor inválido para o campo \"Mt.Mix\".")});
    EXPECT_EQ(metasVendedores(), "10 0.00 15 12.50, 11 0.00 15 12.50");
    // On the code or name column F9 asks nothing.
    for (int coluna : {0, 1}) {
        f->DBGrid1->SetSelectedIndex(coluna);
        kv::ModalScript nada;
        f->MesmoValor();
        EXPECT_TRUE(nada.shown().empty());
    }
}

TEST_F(ListasMetas, TheTitleSearchFindsTheFirstRowStartingWithTheText)
{
    TFrmMetaRCA *f = vendedores();
    QString pergunta;
    // Column 1 is the name column; "bru" finds BRUNO VENDEDOR, code 11, and "zz" finds nothing and
    // shows a message.
    EXPECT_EQ(responde(QStringLiteral("bru"), [f] { f->DBGrid1TitleClick(f->DBGrid1->Columns(1)); }, &pergunta),
              QStringList());
    EXPECT_EQ(pergunta, "Buscar Meta|Informe (o/a) Nome.");
    EXPECT_EQ(f->QueryLista.FieldByName(QStringLiteral("rcaparcod"))->AsInteger(), 11);
    EXPECT_EQ(responde(QStringLiteral("zz"), [f] { f->DBGrid1TitleClick(f->DBGrid1->Columns(1)); }),
              QStringList{QStringLiteral("Meta não encontrada.")});
}

// The report of 63 sellers, read back from the PDF: 62 rows on the first
// page under the header, the 63rd on the second; the support sellers' report
// shows the passive mix target under "QTD MIX ".
TEST_F(ListasMetas, TheReportOf63RowsHas62OnItsFirstPage)
{
    // 61 new sellers plus active sellers 10 and 11 make the 63 listed rows; seller 10 gets the
    // support targets checked below.
    tdb.exec(R"(insert into par (parcod, pardes, parsit)
                select 1000 + n, 'VENDEDOR ' || lpad(n::text, 2, '0'), 'A' from generate_series(1, 61) n;
                insert into rca (rcaparcod) select 1000 + n from generate_series(1, 61) n;
                insert into meta_vendedor_apoio (mva_rcaparcod, mva_valor_ativo, mva_valor_passivo, mva_mix_ativo,
                                                 mva_mix_passivo) values (10, 1234.5, 777, 8, 42))");
    kv::MostraTela(QStringLiteral("TFormMetaVendedorApoio"));
    kv::FormListaMetas *f = FormMetaVendedorApoio;
    ASSERT_EQ(f->QueryLista.RecordCount(), 63);
    const std::vector<kv::PaginaRel> paginas = kv::RelatorioListaMetas(f->QueryLista, f->Definicao());
    ASSERT_EQ(paginas.size(), 2u);
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("metas.pdf"));
    kv::SalvaPDF(paginas, pdf, kv::InfoDocumento());
    QProcess leitor;
    leitor.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(leitor.waitForFinished(30000));
    // pdftotext separates pages with form feeds, so entry 0 is the first page and entry 1 the
    // second.
    const QStringList texto = QString::fromUtf8(leitor.readAllStandardOutput()).split(QLatin1Char('\f'));
    // A row line starts with the five-digit code and a hyphen, as in "00010-ANA VENDEDORA".
    const QRegularExpression linha(QStringLiteral("^\\s*\\d{5}-"), QRegularExpression::MultilineOption);
    EXPECT_EQ(texto.value(0).count(linha), 62);
    EXPECT_EQ(texto.value(1).count(linha), 1);
    EXPECT_TRUE(texto.value(1).contains(QStringLiteral("METAS DOS R.C.A.s")));
    // 1234.5 prints as "1.234,50", and the passive mix 42 as "00042".
    EXPECT_TRUE(texto.value(0).contains(QRegularExpression(QStringLiteral("00010-ANA VENDEDORA\\s+1.234,50\\s+00042"))))
        << texto.value(0).toStdString();

    // The screen shows the same pages in its preview.
    kv::ModalScript script;
    int mostradas = 0;
    // The preview's page count is recorded and the dialog is rejected, so printing returns.
    script.call([&](QDialog &d) {
        if (auto *previa = dynamic_cast<kv::PreviaRelatorio *>(&d))
            mostradas = previa->Paginas();
        d.reject();
    });
    f->tb_imprimirClick(nullptr);
    EXPECT_EQ(mostradas, 2);
}

} // namespace
