// The retail cash desk and its rules: the counter-sale invoices listed, one
// payment proposed per open instalment, the amount and payment checks, and
// the receipt saved whole (documents by collection type, histories, every
// instalment linked to every document, cash only for what posts) or not at
// all, also against a second desk receiving the same invoice.

#include "finance/receivables/CaixaVarejo.h"
#include "finance/receivables/ResumoCaixaVarejo.h"
#include "finance/receivables/TFrmCxVarejo.h"

#include "core/TControleTransacao.h"
#include "finance/tests/ApoioEfetivacao.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "registers/RotinasCadastros.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "core/FormBusca.h"
#include "tests/support/ImpressaoRave.h"
#include "tests/support/LockWait.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using kv::Decimal;

struct CaixaVarejoBase : ::testing::Test, kv::test::BancoEfetivacao {
    // Invoices 801 (instalments 50 on A VISTA and 100 on BOLETO) and 802 (30
    // on CREDITO) of counter-sale order 700; 803 of order 701, which is not
    // a counter sale.
    CaixaVarejoBase()
    {
        tdb.exec("insert into pv (pvempparcod, pvcod, pvca, pv_apelido) values (10, 700, 'BL', 'BALCAO'), "
                 "(10, 701, 'TL', 'TELE');"
                 "select setval('seq_doc', 1000); select setval('seq_cxmv', 899)");
        const struct {
            int nota, pedido;
            const char *valor;
        } notas[] = {{801, 700, "150"}, {802, 700, "30"}, {803, 701, "20"}};
        for (const auto &n : notas) {
            Nota(n.nota, n.valor);
            Titulo(n.nota, n.nota);
            tdb.exec(QStringLiteral("insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, "
                                    "nfippcod, nfiprocod, nfiuvecod) values (%1, 10, 50, %1, '1', %2, 1, 1)")
                         .arg(n.nota)
                         .arg(n.pedido));
        }
        Parcela(801, 1, "50", 12);
        Parcela(801, 2, "100", 13);
        Parcela(802, 1, "30", 16);
        Parcela(803, 1, "20", 12);
        tdb.exec("update cprpg set cprpgdvenc = '2026-04-10' where cprpgcprcod = 802");
    }

    static std::vector<kv::NotaVarejo> Notas(std::initializer_list<int> numeros)
    {
        std::vector<kv::NotaVarejo> n;
        for (const auto &nota : kv::NotasVarejoAbertas(10))
            for (int numero : numeros)
                if (nota.numero == numero)
                    n.push_back(nota);
        return n;
    }
};

TEST_F(CaixaVarejoBase, ListsCounterSaleInvoicesAndProposesOnePaymentPerOpenInstalment)
{
    QStringList notas;
    for (const auto &n : kv::NotasVarejoAbertas(10))
        notas << QString::number(n.numero) + QLatin1Char('/') + n.serie;
    EXPECT_EQ(notas.join(u' '), "801/1 802/1");

    const auto parcelas = kv::ParcelasVarejo(Notas({801, 802}));
    const auto pagamentos = kv::PropoePagamentos(parcelas);
    QStringList linhas;
    for (const auto &p : pagamentos)
        linhas << p.vencimento.toString(Qt::ISODate) + QLatin1Char(' ') + QString::number(p.cobranca.value_or(0))
                      + QLatin1Char(' ') + p.valor.toString(2);
    // By due date: 802's instalment falls first.
    EXPECT_EQ(linhas.join(u'|'), "2026-04-10 16 30.00|2026-04-20 12 50.00|2026-04-20 13 100.00");
    EXPECT_EQ(kv::SomaPagamentos(pagamentos).toString(2), "180.00");
    // An instalment already received leaves its invoice's proposal.
    tdb.exec("update cprpg set cprpgsta = 'E' where cprpgcprcod = 801 and cprpgcod = 2");
    EXPECT_EQ(kv::PropoePagamentos(kv::ParcelasVarejo(Notas({801}))).size(), 1u);
}

TEST_F(CaixaVarejoBase, TheAmountsMayFallShortByTheDiscountOfAtMost99Cents)
{
    const struct {
        const char *lancado, *desconto;
        const char *avisos;
    } casos[] = {
        {"180", "0", ""},
        {"179.01", "0.99", ""},
        {"179.50", "0.50", ""},
        {"179", "1", "O Desconto não pode ser maior que R$ 0,99"},
        {"179.50", "0", "O valor lançado está INFERIOR ao valor da compra ."},
        {"180.10", "0", "O valor lançado está SUPERIOR ao valor da compra ."},
        {"178", "1.5", "O valor lançado está INFERIOR ao valor da compra .|O Desconto não pode ser maior que R$ 0,99"},
        // A negative discount would hand the customer change he did not pay.
        {"180.50", "-0.50", "O Desconto não pode ser negativo."},
        {"181", "-1", "O Desconto não pode ser negativo."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.lancado) + " " + c.desconto);
        kv::TotaisVarejo t{Decimal(180), Decimal::fromString(QString::fromLatin1(c.lancado)),
                           Decimal::fromString(QString::fromLatin1(c.desconto)), Decimal(200)};
        EXPECT_EQ(kv::ValidarValoresVarejo(t).join(u'|'), QString::fromUtf8(c.avisos));
    }
    kv::TotaisVarejo t{Decimal(180), Decimal(180), Decimal::fromString(u"0.5"), Decimal(200)};
    EXPECT_EQ(t.Troco().toString(2), "20.50");
}

TEST_F(CaixaVarejoBase, TheFirstPaymentThatCannotBeSavedIsNamed)
{
    tdb.exec("update tc set tctdoc = 'CH' where tccod = 14");
    auto base = kv::PropoePagamentos(kv::ParcelasVarejo(Notas({801})));
    const struct {
        const char *nome;
        std::function<void(kv::PagamentoVarejo &)> muda;
        const char *aviso;
    } casos[] = {
        {"no due date", [](kv::PagamentoVarejo &p) { p.vencimento = QDate(); }, "Informe a data de vencimento"},
        {"no type", [](kv::PagamentoVarejo &p) { p.cobranca.reset(); }, "Informe o Tipo de Cobrança"},
        {"cheque without number",
         [](kv::PagamentoVarejo &p) {
             p.cobranca = 14;
             p.documento.clear();
         },
         "Informe o Documento"},
        {"no account", [](kv::PagamentoVarejo &p) { p.conta.reset(); }, "Informe a Conta"},
    };
    EXPECT_FALSE(kv::ValidarPagamentosVarejo(base).has_value());
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        auto pagamentos = base;
        c.muda(pagamentos[1]);
        const auto falha = kv::ValidarPagamentosVarejo(pagamentos);
        ASSERT_TRUE(falha.has_value());
        EXPECT_EQ(falha->first, 1);
        EXPECT_EQ(falha->second, QString::fromUtf8(c.aviso));
    }
}

TEST_F(CaixaVarejoBase, TheReceiptWritesDocumentsByTypeLinksEveryInstalmentAndPostsOnlyWhatPosts)
{
    const auto parcelas = kv::ParcelasVarejo(Notas({801, 802}));
    auto pagamentos = kv::PropoePagamentos(parcelas);
    // 802's 30 on CREDITO (written off, not posted), 50 A VISTA (written
    // off and posted), 100 BOLETO (left open); and a cancelled BONIFICACAO.
    pagamentos[2].valor = Decimal(95);
    kv::PagamentoVarejo bonus = pagamentos[2];
    bonus.cobranca = 11;
    bonus.valor = Decimal(5);
    pagamentos.push_back(bonus);
    const auto codigos =
        kv::GravarRecebimentoVarejo(1, parcelas, pagamentos, QDateTime(QDate(2026, 3, 25), QTime(8, 0)));
    EXPECT_EQ(codigos, (std::vector<int>{1001, 1002, 1003, 1004}));
    EXPECT_EQ(Documentos(), "BA 30 16 | BA 50 12 | LA 95 13 | EX 5 11");
    EXPECT_EQ(Parcelas(), "801/1E 801/2E 802/1E 803/1A");
    EXPECT_EQ(noBanco("select count(*) from cde"), "12"); // 3 instalments x 4 documents
    EXPECT_EQ(noBanco("select string_agg(docsdoccod || docsdocsta, ' ' order by docsdoccod, docsdocsta desc) from "
                      "docs where docsdoccod > 1000"),
              "1001LA 1001BA 1002LA 1002BA 1003LA 1004LA 1004EX");
    // One movement, for the A VISTA document, on the desk's register and
    // opening time, with the last instalment's account.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', cxmvdoccod, cxmvv::float8, cxmvcxcod, cxmvdlanc, cxmvsta, "
                      "cxmv_conta_id), ',') from cxmv where cxmvcod > 899"),
              "1002 50 1 2026-03-25 08:00:00 B 1");
    EXPECT_EQ(noBanco("select doccxmvcod from doc where doccod = 1002"), "900");
    EXPECT_EQ(noBanco("select count(*) from cxmvs where cxmvscxmvcod = 900"), "1");
}

TEST_F(CaixaVarejoBase, AFailureMidSaveLeavesNothingAndASecondSaveSucceedsWithNewCodes)
{
    const QString antes = Tudo();
    const auto parcelas = kv::ParcelasVarejo(Notas({801}));
    const auto pagamentos = kv::PropoePagamentos(parcelas);
    // The link of the second instalment is refused by the server.
    tdb.exec("create function f_falha_cde() returns trigger language plpgsql as $$ begin if new.cdecprpgcod = 2 then "
             "raise exception 'cde recusado'; end if; return new; end $$;"
             "create trigger falha_cde before insert on cde for each row execute function f_falha_cde()");
    EXPECT_TRUE(Falha([&] { kv::GravarRecebimentoVarejo(1, parcelas, pagamentos, QDateTime::currentDateTime()); })
                    .contains("cde recusado"));
    EXPECT_EQ(Tudo(), antes);
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
    tdb.exec("drop trigger falha_cde on cde");
    const auto codigos = kv::GravarRecebimentoVarejo(1, parcelas, pagamentos, QDateTime::currentDateTime());
    EXPECT_EQ(codigos, (std::vector<int>{1003, 1004}));
    EXPECT_EQ(Parcelas(), "801/1E 801/2E 802/1A 803/1A");
}

TEST_F(CaixaVarejoBase, TwoDesksReceivingOneInvoiceAtOnceSettleItOnce)
{
    const auto parcelas = kv::ParcelasVarejo(Notas({801}));
    const auto pagamentos = kv::PropoePagamentos(parcelas);
    // Desk B receives 801 in a transaction it keeps open.
    TDatabase caixaB;
    caixaB.SetConnectionString(tdb.conninfo());
    caixaB.Open();
    caixaB.StartTransaction();
    vuzov = &caixaB;
    TControleTransacao::DefineDatabase(&caixaB);
    ASSERT_EQ(kv::GravarRecebimentoVarejo(2, parcelas, pagamentos, QDateTime::currentDateTime()).size(), 2u);
    vuzov = &db;
    TControleTransacao::DefineDatabase(&db);

    // Desk A, with the same proposal, waits for B's locks and then finds
    // the instalments received.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        caixaB.Commit();
    });
    const QString recusa =
        Falha([&] { kv::GravarRecebimentoVarejo(1, parcelas, pagamentos, QDateTime::currentDateTime()); });
    terminaB.join();
    EXPECT_EQ(recusa, "A nota fiscal 801/1 não tem mais parcelas em aberto: foi recebida em outro caixa.");
    EXPECT_EQ(noBanco("select count(*) from doc where doccod > 1000"), "2");
    EXPECT_EQ(noBanco("select count(*) from cde"), "4");
    EXPECT_EQ(noBanco("select count(*) from cxmv where cxmvcxcod = 1"), "0");
}

// The desk as the cashier uses it: register 1 is the employee's.
struct TelaCaixaVarejo : CaixaVarejoBase {
    TelaCaixaVarejo()
    {
        LoginUsuario = QStringLiteral("ana");
        tdb.exec("insert into fun (funparcod, funempparcod, funcxcod) values (101, 10, 1)");
    }
    ~TelaCaixaVarejo() override { LoginUsuario.clear(); }

    std::unique_ptr<TFrmCxVarejo> Tela(std::initializer_list<int> notas)
    {
        auto f = std::make_unique<TFrmCxVarejo>();
        f->Show();
        for (int n : notas) {
            EXPECT_TRUE(f->QCliNota.Locate("nfnum", n));
            f->MarcarNota();
        }
        f->tbReceberClick(nullptr);
        return f;
    }
    // Sets the current payment's value, as typed.
    static void Valor(TFrmCxVarejo &f, int linha, const char *valor)
    {
        f.QDocEf.SetRecNo(linha);
        f.QDocEf.Edit();
        f.QDocEf.FieldByName("docv")->SetAsString(QString::fromLatin1(valor));
        f.QDocEf.Post();
    }
    static QStringList Gravar(TFrmCxVarejo &f)
    {
        kv::ModalScript script;
        script.press("&OK").press("&OK");
        f.tbGravarClick(nullptr);
        QStringList textos;
        for (const auto &s : script.shown())
            textos << s.text.section(u'\n', 1);
        return textos;
    }
};

TEST_F(TelaCaixaVarejo, MarkedInvoicesProposeTheirInstalmentsAndASaveSettlesThemAll)
{
    auto f = Tela({801, 802});
    EXPECT_EQ(f->EditCxDes->Text(), "CAIXA LOJA");
    EXPECT_EQ(f->QDocEf.RecordCount(), 3);
    EXPECT_EQ(f->EditValor->Text(), "180,00");
    EXPECT_EQ(f->EditValorLan->Text(), "180,00");
    EXPECT_EQ(f->EditDif->Text(), "0,00");
    // The customer hands over 200: the change follows.
    f->EditValorPago->SetText(QStringLiteral("200,00"));
    f->Recalcular();
    EXPECT_EQ(f->EditTroco->Text(), "20,00");

    EXPECT_EQ(Gravar(*f), QStringList());
    EXPECT_EQ(Parcelas(), "801/1E 801/2E 802/1E 803/1A");
    EXPECT_EQ(noBanco("select count(*) from cde"), "9");
    // Back to selection: the invoices paid left the list.
    EXPECT_TRUE(f->QCliNota.IsEmpty());
    EXPECT_FALSE(f->tbGravar->Enabled());
    EXPECT_FALSE(f->tbReceber->Enabled());
}

TEST_F(TelaCaixaVarejo, TheAmountsAndTheRegisterAreCheckedBeforeAnythingIsWritten)
{
    const QString antes = Tudo();
    const struct {
        const char *nome;
        const char *valor, *desconto; // the last payment's value (of 100), the discount
        const char *mensagens;
    } casos[] = {
        {"discount of 1,00", "99", "1,00", "O Desconto não pode ser maior que R$ 0,99"},
        {"paid above the due", "100,10", "0", "O valor lançado está SUPERIOR ao valor da compra ."},
        {"register closed today", "100", "0", "Data de Lançamento não permitida. Caixa fechado."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        if (QLatin1String(c.nome) == QLatin1String("register closed today"))
            tdb.exec("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values (10, 1, '2026-03-25')");
        auto f = Tela({801});
        Valor(*f, 2, c.valor);
        f->EditDesc->SetText(QString::fromLatin1(c.desconto));
        EXPECT_EQ(Gravar(*f).join(u'|'), QString::fromUtf8(c.mensagens));
        EXPECT_EQ(Tudo(), antes);
        // Still receiving, with the rows as typed.
        EXPECT_TRUE(f->tbGravar->Enabled());
        EXPECT_EQ(f->QDocEf.RecordCount(), 2);
    }
}

TEST_F(TelaCaixaVarejo, ADiscountUpTo99CentsLetsThePaymentsFallShort)
{
    auto f = Tela({801});
    Valor(*f, 2, "99,01");
    f->EditDesc->SetText(QStringLiteral("0,99"));
    EXPECT_EQ(Gravar(*f), QStringList());
    EXPECT_EQ(Documentos(), "BA 50 12 | LA 99.01 13");
}

TEST_F(TelaCaixaVarejo, WithoutAnEmployeesRegisterTheCompanysRetailRegisterReceives)
{
    tdb.exec("update fun set funcxcod = null; update conf set conf_cx_pvvarejo = 2 where confempparcod = 10");
    TFrmCxVarejo f;
    f.Show();
    EXPECT_EQ(f.EditCxCod->Text(), "2");
    EXPECT_EQ(f.EditCxDes->Text(), "BANCO CENTRAL");
    EXPECT_TRUE(f.EditCxCod->ReadOnly());
}

// The summary of a period: receivables launched on 20/03/2026.
struct ResumoVarejo : CaixaVarejoBase {
    ResumoVarejo() { tdb.exec("update cpr set cprdlan = '2026-03-20 10:00'"); }

    // Receives the invoice's instalments as proposed on the register.
    void Recebe(int nota, int caixa)
    {
        const auto parcelas = kv::ParcelasVarejo(Notas({nota}));
        kv::GravarRecebimentoVarejo(caixa, parcelas, kv::PropoePagamentos(parcelas), QDateTime::currentDateTime());
    }
    // The list's values of the column, in order.
    static QString Lista(const QString &sql, const QVariantList &parametros, const char *coluna)
    {
        TQuery q;
        q.SetDatabase(vuzov);
        kv::AbreComValores(q, sql, parametros);
        QStringList l;
        for (; !q.Eof(); q.Next())
            l << q.FieldByName(QString::fromLatin1(coluna))->AsString();
        return l.join(u' ');
    }
    static QString Tudo(const kv::FiltroResumoVarejo &f)
    {
        QVariantList p1, p2, p3;
        const QString efetivadas = Lista(kv::SqlEfetivadasVarejo(f, p1), p1, "docv");
        const QString pendentes = Lista(kv::SqlNaoEfetivadasVarejo(f, p2), p2, "cprpgv");
        const QString resumo = Lista(kv::SqlResumoVarejo(f, p3), p3, "sum");
        const auto t = kv::CalculaTotaisResumoVarejo(f);
        return efetivadas + QLatin1Char('|') + pendentes + QLatin1Char('|') + resumo + QLatin1Char('|')
               + t.efetivado.toString(2) + QLatin1Char(' ') + t.naoEfetivado.toString(2) + QLatin1Char(' ')
               + t.Total().toString(2);
    }
};

TEST_F(ResumoVarejo, ThePeriodsSettledAndPendingListsAndTotals)
{
    Recebe(801, 1);
    const kv::FiltroResumoVarejo marco{QDate(2026, 3, 1), QDate(2026, 3, 31), {}, {}, {}};
    // 801's two documents, each linked to both instalments, count once;
    // 802 is pending; 803 is no counter sale.
    EXPECT_EQ(Tudo(marco), "50 100|30|50 100|150.00 30.00 180.00");
    // An empty period.
    EXPECT_EQ(Tudo({QDate(2025, 1, 1), QDate(2025, 1, 31), {}, {}, {}}), "|||0.00 0.00 0.00");
}

TEST_F(ResumoVarejo, TheRegisterFilterNarrowsTheSettledSideOnly)
{
    Recebe(801, 1);
    kv::FiltroResumoVarejo f{QDate(2026, 3, 1), QDate(2026, 3, 31), {}, 1, {}};
    // Only the document written off on register 1; the bank slip left open
    // was received on no register.
    EXPECT_EQ(Tudo(f), "50|30|50|50.00 30.00 80.00");
    f.caixa = 2;
    EXPECT_EQ(Tudo(f), "|30||0.00 30.00 30.00");
}

// Representative 77 sold order 700; 78 sold nothing; employee 90 launched
// invoice 802's receivable.
struct ResumoVarejoFiltros : ResumoVarejo {
    ResumoVarejoFiltros()
    {
        tdb.exec("insert into par (parcod, pardes, parfan, parsit) values (77, 'VENDEDOR SETENTA E SETE', 'VSS', 'A'), "
                 "(78, 'VENDEDOR SETENTA E OITO', 'VSO', 'A'), (90, 'FUNCIONARIO NOVENTA', 'FN', 'A');"
                 "insert into rca (rcaparcod) values (77), (78); insert into fun (funparcod, funempparcod) values (90, 10);"
                 "update pv set pvparcod = 77 where pvcod = 700; update cpr set cprfunparcod = 90 where cprcod = 802");
    }
};

// The representative's filter binds before the period's dates, the
// employee's after them: every combination reaches its own rows.
TEST_F(ResumoVarejoFiltros, TheRepresentativeAndEmployeeFiltersNarrowBothSides)
{
    Recebe(801, 1);
    tdb.exec("update doc set docfunparcod = 90 where docv = 50");
    const struct {
        std::optional<int> vendedor, funcionario;
        const char *esperado;
    } casos[] = {
        {77, {}, "50 100|30|50 100|150.00 30.00 180.00"},
        {78, {}, "|||0.00 0.00 0.00"},
        {77, 90, "50|30|50|50.00 30.00 80.00"},
        {{}, 90, "50|30|50|50.00 30.00 80.00"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.esperado);
        EXPECT_EQ(Tudo({QDate(2026, 3, 1), QDate(2026, 3, 31), c.vendedor, {}, c.funcionario}), c.esperado);
    }
}

// Typed through the tab: a known code shows its name and narrows the
// summary, whose earlier totals never stay behind; an unknown code opens
// the search, and left without a name it is refused.
TEST_F(ResumoVarejoFiltros, TheFiltersAreLookupsAndASelectionShowsOnlyItsOwnTotals)
{
    Recebe(801, 1);
    TFrmCxVarejo f;
    kv::test::showActive(&f);
    f.PageControl1->SetActivePage(f.TabResumo);
    f.DTPI->SetDate(QDate(2026, 3, 1));
    f.DTPF->SetDate(QDate(2026, 3, 31));
    f.BitBtn2->Click();
    EXPECT_EQ(f.LbTotal->Caption(), "180,00");

    f.EditRCACod->SetFocus();
    kv::test::type(QStringLiteral("78"));
    kv::test::key(Qt::Key_Tab);
    EXPECT_EQ(f.EditRCADes->Text(), "VENDEDOR SETENTA E OITO");
    f.BitBtn2->Click();
    EXPECT_TRUE(f.QueryEf.IsEmpty() && f.QueryNef.IsEmpty() && f.QueryRes.IsEmpty());
    EXPECT_EQ(f.LbResEf->Caption(), "0,00");
    EXPECT_EQ(f.LbTotal->Caption(), "0,00");

    // A code that names nobody, "&Selecionar" reached before the field is
    // left (its accelerator): refused, and no totals stay on screen.
    f.EditFunCod->SetFocus();
    kv::test::type(QStringLiteral("999"));
    {
        kv::ModalScript script;
        script.press("&OK");
        f.BitBtn2->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.endsWith("Funcionário não encontrado."));
    }
    EXPECT_EQ(f.LbTotal->Caption(), "");
    EXPECT_FALSE(f.QueryEf.Active());
    // Leaving the field opens the search; closed without a choice, no name
    // is shown.
    {
        kv::ModalScript script;
        int buscas = 0;
        script.with<kv::FormBusca>([&](kv::FormBusca &d) {
            ++buscas;
            kv::test::key(Qt::Key_Escape, Qt::NoModifier, {}, d.DBGridB);
        });
        kv::test::key(Qt::Key_Tab);
        EXPECT_EQ(buscas, 1);
    }
    EXPECT_EQ(f.EditFunDes->Text(), "");
}

TEST_F(ResumoVarejo, TheSummaryTabListsTotalsAndPrintsItsReport)
{
    TFrmCxVarejo f;
    f.Show();
    f.DTPI->SetDate(QDate(2025, 1, 1));
    f.DTPF->SetDate(QDate(2025, 1, 31));
    f.BitBtn2Click(nullptr);
    EXPECT_TRUE(f.QueryEf.IsEmpty() && f.QueryNef.IsEmpty() && f.QueryRes.IsEmpty());
    EXPECT_EQ(f.LbTotal->Caption(), "0,00");
    {
        kv::test::ImpressaoRave impressao;
        kv::ModalScript script;
        script.press("&OK");
        f.BbResImprClick(nullptr);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.endsWith("Não existe nada a ser impresso."));
        EXPECT_TRUE(impressao.impressoes.isEmpty());
    }

    Recebe(801, 1);
    f.DTPI->SetDate(QDate(2026, 3, 1));
    f.DTPF->SetDate(QDate(2026, 3, 31));
    f.BitBtn2Click(nullptr);
    EXPECT_EQ(f.LbResEf->Caption(), "150,00");
    EXPECT_EQ(f.LbResNef->Caption(), "30,00");
    EXPECT_EQ(f.LbTotal->Caption(), "180,00");
    tdb.exec(kv::test::ImpressaoRave::SqlEmpresaComCidade(10));
    kv::test::ImpressaoRave impressao;
    f.BbResImprClick(nullptr);
    ASSERT_EQ(impressao.impressoes.size(), 1);
    EXPECT_EQ(impressao.impressoes[0].arquivo, "EfRes.RAV");
    EXPECT_EQ(impressao.impressoes[0].nomes.join(u','), "Data,TotalEfe,TotalNefe,Total");
    EXPECT_EQ(impressao.impressoes[0].valores.mid(1).join(u' '), "150,00 30,00 180,00");
    EXPECT_EQ(impressao.Faltam({"Resumo do Caixa Varejo", "CLIENTE CINQUENTA", "A VISTA", "BOLETO", "CREDITO",
                                "Total Efetivado:", "150,00", "180,00"}),
              QStringList{});
}

} // namespace
