// The receivables and payables report filters: what each screen hands to the
// report viewer (the viewer is a fake program on PATH that records its
// command line), compared with a golden file for every filter left empty and
// for every filter set; and the rules where the screens differ from each
// other.
#include "reports/ExecutorJasper.h"
#include "reports/RegistroRelatorios.h"
#include "reports/TFormRelCPag.h"
#include "reports/TFormRelCReceb.h"
#include "reports/tests/ApoioRelatorios.h"

#include "core/GanchosImpressao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/tests/ApoioTelas.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "shell/RegistroTelas.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

namespace {

struct TelaFinanceira {
    const char *classe;
    const char *arquivo;  // golden files' stem
    // Reads the global at the moment of the call rather than copying its value, so after
    // MostraTela builds a new form this returns that new form.
    std::function<TFormRelFiltro *()> global;
    // Deletes whatever the global points to. abre calls it before every opening, so each run
    // starts from a newly built form with its defaults.
    std::function<void()> libera;
    QStringList multi;  // the lookups that allow several codes
};

// Both lambdas capture the global by reference. T's pointer converts to TFormRelFiltro * on
// return, which lets one table hold screens of different classes.
template <class T>
TelaFinanceira tela(const char *classe, const char *arquivo, T *&global, QStringList multi)
{
    return {classe, arquivo, [&global]() -> TFormRelFiltro * { return global; },
            [&global] { delete global; }, multi};
}

// A function-local static, built on first use and shared by every test. Each multi list here
// contains "Emp", which the first test relies on when it reads EditEmpDes.
const std::vector<TelaFinanceira> &telas()
{
    static const std::vector<TelaFinanceira> t{
        tela("TFormRelCRecebAberto", "crecebaberto", FormRelCRecebAberto, {"Emp", "CartCli", "Cob", "Cart"}),
        tela("TFormRelCRecebResumo", "crecebresumo", FormRelCRecebResumo, {"Emp", "CartCli", "Cob", "Cart"}),
        tela("TFormRelCRecebQuitado", "crecebquitado", FormRelCRecebQuitado, {"Emp", "Conta", "Cob"}),
        tela("TFormRelCPagAberto", "cpagaberto", FormRelCPagAberto, {"Emp", "Par", "Conta"}),
        tela("TFormRelCPagQuitado", "cpagquitado", FormRelCPagQuitado,
             {"Emp", "Par", "Caixa", "GrupoConta", "Conta"}),
    };
    return t;
}

// Linear search by class name with qstrcmp. An unknown name throws runtime_error carrying the
// name, so a typo in a case fails that test instead of running against the wrong screen.
const TelaFinanceira &telaDe(const char *classe)
{
    for (const TelaFinanceira &t : telas())
        if (qstrcmp(t.classe, classe) == 0)
            return t;
    throw std::runtime_error(classe);
}

// Each test gets its own database through BancoDeTela. The constructor seeds it and installs the
// hooks; the destructor frees the screens and resets every global it set, so no later test
// inherits them.
struct RelFiltrosFinanceiros : ::testing::Test, kv::test::BancoDeTela {
    kv::test::ProgramasFalsos falsos;

    RelFiltrosFinanceiros()
    {
        // Session globals the screens read when they build their parameters. The destructor puts
        // both back to 0.
        CodigoEmpresa = 1;
        CodigoUsuario = 101;
        // Two of the three types share the document code BO. The last test uses this to show that
        // the type list names each code once.
        tdb.exec("insert into tc (tccod, tcdes, tctdoc) values (1, 'BOLETO', 'BO'), (2, 'CHEQUE', 'CH'), "
                 "(3, 'CARTEIRA', 'BO')");
        // Report runs go through the real viewer launcher, so the command line reaches the fake
        // java program that falsos records.
        kv::ExecutaRelatorioJasperHook = &kv::ExecutaVisualizadorJasper;
        // Every report the five screens can start must be installed, including the contábil
        // variant that chkContabil switches the settled receivables screen to.
        falsos.instalaRelatorios({"th_creceb_aberto", "th_creceb_resumo", "th_creceb_quitada",
                                  "th_creceb_quitada_contabil", "th_conta_pag_aberto", "th_conta_pag_quitada"});
        // Registration lets MostraTela open a screen by its class name. LimpaRegistroTelas undoes
        // it in the destructor.
        kv::RegistraTelasRelatorios();
    }
    ~RelFiltrosFinanceiros() override
    {
        // The screens are freed before the registry and the hook are cleared.
        for (const TelaFinanceira &t : telas())
            t.libera();
        kv::LimpaRegistroTelas();
        kv::ExecutaRelatorioJasperHook = nullptr;
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }

    // Freeing the old instance first makes MostraTela build a new form rather than bring an open
    // one to the front. The returned global is nullptr if the class did not open.
    static TFormRelFiltro *abre(const TelaFinanceira &t)
    {
        t.libera();
        kv::MostraTela(QString::fromLatin1(t.classe));
        return t.global();
    }

    // The viewer's command line after its program file: report, format,
    // flag and the parameters, one a line.
    QStringList imprime(TFormRelFiltro *f)
    {
        kv::ModalScript script;
        // Format 0 raises no message, so an OK answer is queued only for the other formats.
        if (f->rgFormato->ItemIndex() != 0)
            script.press(QStringLiteral("&OK"));  // "Arquivo gerado com sucesso..."
        f->bbImprimir->click();
        // The first two recorded arguments are dropped, and the report path is cut after its last
        // slash so the expected lists hold no directory. With fewer than three arguments nothing
        // usable ran, and the list is returned whole so the comparison fails and shows it.
        QStringList args = falsos.argumentos(QStringLiteral("java"));
        if (args.size() < 3)
            return args;
        args = args.mid(2);
        args[0] = args[0].section(u'/', -1);
        return args;
    }
    QMap<QString, QString> parametros(TFormRelFiltro *f)
    {
        QMap<QString, QString> r;
        for (const QString &a : imprime(f).mid(3))
            r.insert(a.section(u'=', 0, 0), a.section(u'=', 1));
        return r;
    }
};

TEST_F(RelFiltrosFinanceiros, EachScreenSendsItsGoldenParameterListsEmptyAndFilled)
{
    // The date comes from the server rather than the local clock and is handed to every golden
    // comparison with the stem.
    const QString hoje = DataHoraServidor().date().toString("yyyy-MM-dd");
    for (const TelaFinanceira &t : telas()) {
        SCOPED_TRACE(t.classe);
        TFormRelFiltro *f = abre(t);
        ASSERT_NE(f, nullptr);
        // The "-vazio" list is what the screen sends as it opens, with no filter touched.
        EXPECT_EQ(imprime(f), kv::test::GoldenRelFiltros(QString::fromLatin1(t.arquivo) + "-vazio", hoje));

        // Reopened so that the filled run inherits nothing from the empty one.
        f = abre(t);
        kv::test::PreencheFiltros(f, t.multi);
        // Emp is multi-selection on every screen here, so its description edit must hold the code
        // list. This confirms PreencheFiltros took that path before the comparison.
        EXPECT_EQ(f->Controle<kv::EditBase>("EditEmpDes")->Text(), "10,11");
        EXPECT_EQ(imprime(f), kv::test::GoldenRelFiltros(QString::fromLatin1(t.arquivo) + "-preenchido", hoje));
        // The form stays open for another run.
        EXPECT_EQ(t.global(), f);
    }
}

TEST_F(RelFiltrosFinanceiros, MultiSelectLookupsAreExactlyTheOnesOfEachScreen)
{
    for (const TelaFinanceira &t : telas()) {
        SCOPED_TRACE(t.classe);
        TFormRelFiltro *f = abre(t);
        // Only direct children of GroupBox1 are checked, and mid(4) drops the "Edit" prefix:
        // EditCob gives the filter name Cob.
        for (TEdit *edit : f->GroupBox1->findChildren<TEdit *>(Qt::FindDirectChildrenOnly)) {
            const QString filtro = edit->objectName().mid(4);
            // Edits without a lookup are skipped here. The loop below covers the reverse
            // direction, so a multi filter whose lookup disappeared cannot pass by being skipped.
            if (TCriadorLookup *lookup = f->LookupDe(filtro))
                EXPECT_EQ(lookup->MultiSelecao, t.multi.contains(filtro)) << filtro.toStdString();
        }
        for (const QString &filtro : t.multi)
            EXPECT_NE(f->LookupDe(filtro), nullptr) << filtro.toStdString();
    }
}

TEST_F(RelFiltrosFinanceiros, TheScreensDifferWhereTheirReportsReadTheFiltersDifferently)
{
    // The item is chosen by its text. An unknown text gives index -1, and the ASSERT ends only the
    // lambda, though its failure is still recorded.
    auto combo = [](TFormRelFiltro *f, const char *nome, const char *item) {
        auto *c = f->Controle<TComboBox>(QString::fromLatin1(nome));
        c->SetItemIndex(c->Items().indexOf(QString::fromUtf8(item)));
        ASSERT_GE(c->ItemIndex(), 0) << item;
    };
    auto texto = [](TFormRelFiltro *f, const char *nome, const char *valor) {
        f->Controle<TEdit>(QString::fromLatin1(nome))->SetText(QString::fromUtf8(valor));
    };
    auto marca = [](TFormRelFiltro *f, const char *nome, bool v) {
        f->Controle<TCheckBox>(QString::fromLatin1(nome))->SetChecked(v);
    };
    // Each case opens its screen anew, applies its filters and checks only the listed parameters.
    // "<relatorio>" is the report file name, and a parameter that was not sent reads as
    // "<ausente>". The settled screen sends the type's position, not its text: BO sits at 5 and
    // VL, its last item, at 16. The open screen with the supplier unchecked sends P_CRFORN 0,
    // while the resumo screen with only the supplier checked sends P_CRFORN as CRC.
    struct Caso {
        const char *nome;
        const char *classe;
        std::function<void(TFormRelFiltro *)> filtros;
        QMap<QString, QString> esperado;
    } casos[] = {
        {"em aberto: o tipo de cobrança pelo código", "TFormRelCRecebAberto",
         [&](TFormRelFiltro *f) { combo(f, "cbTipoCobranca", "BO"); }, {{"P_TCTDOC", "BO"}}},
        {"resumo: o tipo de cobrança pelo código", "TFormRelCRecebResumo",
         [&](TFormRelFiltro *f) { combo(f, "cbTipoCobranca", "BO"); }, {{"P_TCTDOC", "BO"}}},
        {"quitadas: o tipo de cobrança pela posição", "TFormRelCRecebQuitado",
         [&](TFormRelFiltro *f) { combo(f, "cbTipoCobranca", "BO"); }, {{"P_TCTDOC", "5"}}},
        {"quitadas: VL é o último", "TFormRelCRecebQuitado",
         [&](TFormRelFiltro *f) { combo(f, "cbTipoCobranca", "VL"); }, {{"P_TCTDOC", "16"}}},
        {"em aberto sem fornecedor", "TFormRelCRecebAberto", [&](TFormRelFiltro *f) { marca(f, "chkCRFORN", false); },
         {{"P_CRFORN", "0"}, {"P_CRVALE", "CRV"}, {"P_CRCLI", "CRC"}}},
        {"resumo só com cliente", "TFormRelCRecebResumo",
         [&](TFormRelFiltro *f) {
             marca(f, "chkCRFORN", false);
             marca(f, "chkCRVALE", false);
         },
         {{"P_CRFORN", "0"}, {"P_CRVALE", "0"}, {"P_CRCLI", "CRO"}}},
        {"resumo só com fornecedor", "TFormRelCRecebResumo",
         [&](TFormRelFiltro *f) {
             marca(f, "chkCRCLI", false);
             marca(f, "chkCRVALE", false);
         },
         {{"P_CRFORN", "CRC"}, {"P_CRVALE", "0"}, {"P_CRCLI", "0"}}},
        {"resumo: status e apresentação", "TFormRelCRecebResumo",
         [&](TFormRelFiltro *f) {
             combo(f, "cbStatus", "Aguard. Compen.");
             combo(f, "cbApresentacao", "Área de Venda");
         },
         {{"P_STA", "AC"}, {"P_APR", "1"}, {"P_ANTECIPACAO", "0"}}},
        {"quitadas contábil", "TFormRelCRecebQuitado",
         [&](TFormRelFiltro *f) {
             // Marking contábil switches the report to th_creceb_quitada_contabil. This screen
             // sends 2 for Dt.Vencimento, where the payables settled screen below sends 1.
             marca(f, "chkContabil", true);
             combo(f, "cbTipoData1", "Dt.Vencimento");
             combo(f, "cbTipoData2", "Dt.Baixa");
         },
         {{"<relatorio>", "th_creceb_quitada_contabil"}, {"P_TPDT1", "2"}, {"P_TPDT2", "2"}}},
        {"a pagar em aberto, tudo vazio", "TFormRelCPagAberto", [](TFormRelFiltro *) {},
         {{"P_NF", "X"}, {"P_DOCNUM", "X"}, {"P_VL", "0"}, {"P_OBS", "0"}, {"P_TPDT", "0"}, {"P_CLASSIFORDEM", "D"},
          {"P_TCTDOC", "0"}, {"P_COB", "0"}}},
        {"a pagar em aberto, preenchido", "TFormRelCPagAberto",
         [&](TFormRelFiltro *f) {
             // The blanks around the number are trimmed before the X prefix, so " 123 " goes as
             // X123. Left empty, the note and the document both go as a bare X.
             texto(f, "EditNF", " 123 ");
             texto(f, "EditDocCheque", "77");
             // The value and the observation are wrapped in % on both sides: 150 goes as %150%.
             // chkCrescente turns P_CLASSIFORDEM from D to A.
             texto(f, "EditValor", "150");
             texto(f, "EditObs", "JUROS");
             combo(f, "cbTipoData", "Dt.Vencimento");
             combo(f, "cbTipoCobranca", "BO");
             marca(f, "chkCrescente", true);
         },
         {{"P_NF", "X123"}, {"P_DOCNUM", "X77"}, {"P_VL", "%150%"}, {"P_OBS", "%JUROS%"}, {"P_TPDT", "1"},
          {"P_TCTDOC", "BO"}, {"P_CLASSIFORDEM", "A"}}},
        {"a pagar quitado", "TFormRelCPagQuitado",
         [&](TFormRelFiltro *f) {
             combo(f, "cbTipoData1", "Dt.Vencimento");
             combo(f, "cbTipoData2", "Dt.Baixa");
             // With VÁRIOS in the code edit, the code list in the description edit is sent, so
             // P_GRUPOCONTA goes as 4,7.
             texto(f, "EditGrupoConta", "VÁRIOS");
             texto(f, "EditGrupoContaDes", "4,7");
             texto(f, "EditValor", "150");
         },
         {{"P_TPDT1", "1"}, {"P_TPDT2", "2"}, {"P_GRUPOCONTA", "4,7"}, {"P_VL", "%150%"}, {"P_NF", "0"},
          {"P_OBS", "0"}}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        TFormRelFiltro *f = abre(telaDe(caso.classe));
        caso.filtros(f);
        const QStringList linha = imprime(f);
        // Report, format and flag come first, so more than three lines means at least one
        // parameter was sent.
        ASSERT_GT(linha.size(), 3);
        // section splits at the first '=', so a value that itself contains '=' stays whole.
        QMap<QString, QString> enviados{{"<relatorio>", linha[0]}};
        for (const QString &a : linha.mid(3))
            enviados.insert(a.section(u'=', 0, 0), a.section(u'=', 1));
        for (auto it = caso.esperado.cbegin(); it != caso.esperado.cend(); ++it)
            EXPECT_EQ(enviados.value(it.key(), "<ausente>"), it.value()) << it.key().toStdString();
    }
}

TEST_F(RelFiltrosFinanceiros, EveryLookupStatementRunsOnTheSchema)
{
    for (const TelaFinanceira &t : telas()) {
        SCOPED_TRACE(t.classe);
        TFormRelFiltro *f = abre(t);
        int lookups = 0;
        for (TEdit *edit : f->GroupBox1->findChildren<TEdit *>(Qt::FindDirectChildrenOnly)) {
            if (!f->LookupDe(edit->objectName().mid(4)))
                continue;
            ++lookups;
            // Type 1 is the statement by code, bound to code 1. Type 2 is the search listing,
            // bound to "%". Both must be produced and both must open.
            for (auto [tipo, parametro] : {std::pair<quint8, QVariant>{1, 1}, {2, QStringLiteral("%")}}) {
                QString sql;
                f->RetornaSQL(edit, tipo, sql);
                ASSERT_FALSE(sql.isEmpty()) << edit->objectName().toStdString();
                // AbreConsulta binds the parameter and runs the statement, so a statement that
                // names a missing table or column throws and fails here.
                EXPECT_NO_THROW(AbreConsulta(sql, parametro)) << sql.toStdString();
            }
        }
        // Each screen must expose at least seven lookups, so a screen that loses its lookups
        // cannot pass by checking none.
        EXPECT_GE(lookups, 7);
    }
}

TEST_F(RelFiltrosFinanceiros, TheValueGoesInThePointFormOnLeavingAndTheTypeListIsFilledOnce)
{
    TFormRelFiltro *f = abre(telaDe("TFormRelCRecebAberto"));
    auto *valor = f->Controle<TEdit>("EditValor");
    // Leaving the field rewrites the value in point form. "1.234,50" loses its thousands dot and
    // its comma becomes a point, giving 1234.50. "17.5" and "150" stay as they are.
    for (const auto &[digitado, passado] : {std::pair{"1.234,50", "1234.50"}, {"17.5", "17.5"}, {"150", "150"}}) {
        valor->SetText(digitado);
        valor->OnExit(valor);
        EXPECT_EQ(valor->Text(), passado) << digitado;
    }
    EXPECT_EQ(f->Controle<TComboBox>("cbTipoCobranca")->Items(), (QStringList{"Todos", "BO", "CH"}));
    EXPECT_EQ(f->Controle<TComboBox>("cbTipoCobranca")->ItemIndex(), 0);
}

} // namespace
