// The save of a telesales attendance through its form: the order's checks
// and served quantities, the status history of the chain NC, AP, CA, AA,
// the cuts report, the visit rows with the next visit asked of a recording
// dialog, the empty order of a customer-only save, a failure in the middle
// that leaves nothing and keeps the attendance for another attempt, and two
// attendants serving the same product at once.

#include "sales/telesales/TFrmApoio.h"

#include "core/Feriados.h"
#include "core/GanchosVisitas.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "sales/RegistroVendas.h"
#include "sales/telesales/CadastroApoio.h"
#include "sales/telesales/GravacaoApoio.h"
#include "sales/telesales/GravacaoPedidoApoio.h"
#include "sales/tests/ApoioEstacoes.h"
#include "sales/tests/ApoioVendaVarejo.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/ImpressaoRave.h"
#include "tests/support/LockWait.h"
#include "shell/AbrirRotina.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <QDialog>

#include <gtest/gtest.h>

namespace {

using kv::test::dv;

// Pads the text with spaces on the right up to the width; leftJustified does not cut longer text
// by default, so a value wider than its column pushes the later columns along. For example,
// e("Cod.", 10) is "Cod." followed by six spaces.
QString e(const QString &texto, int largura)
{
    return texto.leftJustified(largura);
}

// Builds one row of the cuts memo with columns 10, 42, 12 and 12 wide, the same widths as the
// column header in kCabecalhoCortes. A row whose fields all fit is therefore 76 characters long.
QString linhaCorte(const char *codigo, const char *descricao, const char *pedida, const char *atendida)
{
    return e(QString::fromLatin1(codigo), 10) + e(QString::fromLatin1(descricao), 42)
           + e(QString::fromLatin1(pedida), 12) + e(QString::fromLatin1(atendida), 12);
}

// The opening five lines the cuts memo must show when an order is partly served: a blank line, the
// title, a blank line, the column header and another blank line.
// TheCutsReportNamesWhatWasNotServed appends the cut rows and the served-value line to it.
const QStringList kCabecalhoCortes{QString(), QStringLiteral("Este pedido apresentou o(s) seguinte(s) corte(s) :"),
                                   QString(),
                                   e(QStringLiteral("Cod."), 10) + e(QStringLiteral("Descrição"), 42)
                                       + e(QStringLiteral("Qtde.Pedida"), 12) + e(QStringLiteral("Qtde.Atend."), 12),
                                   QString()};

// The last line of the cuts memo: the label padded to 30 and the value, written with a decimal
// comma, padded to 25.
QString valorAtendido(const char *valor)
{
    return e(QStringLiteral("Valor Atendido : "), 30) + e(QString::fromLatin1(valor), 25);
}

// The fixture gets tdb and db from BancoVendaVarejo. Its constructor seeds the rows these tests
// rely on, installs the next-visit hook and opens the form. The destructor removes the hook, the
// form and the screen registry, so every test starts from a fresh form.
struct GravacaoApoio : ::testing::Test, kv::test::BancoVendaVarejo {
    // A copy of the global FrmApoio taken by abre(). The fixture does not own it through this
    // pointer: the destructor deletes the global.
    TFrmApoio *f = nullptr;
    // The next-visit dialog: what it was asked and what it answers.
    int agendamentos = 0;
    // The tests compare the date of this proposal with the working-day rule, and compare the
    // stored schedule with this value plus one hour.
    QDateTime proposta;
    QString textoProposto;

    // Seeds the following rows. User 1 is linked to employee 101, the value the visit and history
    // rows later show. Operation 213 does not sell to CPF customers. Representative 101 gets visit
    // class 3, whose single criterion covers values 0 to 1,000,000 with a term of 4 days. seq_pv10
    // is set to 700, so the first order saved is 701 and a later one 702.
    GravacaoApoio()
    {
        tdb.exec("insert into usu (usuid, usulogin, usufunparcod, usu_desconto) values (1, 'ana', 101, 0);"
                 "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id, opnfsta, "
                 "opnfsit, opnfcpr) values (213, 'VENDA TELE', 'S', 'VE', 'NF', 1, 'G', 'A', 'S');"
                 "insert into eol (eolempparcod, eolopnfcod, eol_vende_cpf) values (10, 213, 'N');"
                 "update par set parfone = '1933334444' where parcod in (50, 51);"
                 "update rca set rca_cva_id = 3 where rcaparcod = 101;"
                 "insert into crit_agendamento (cra_cva_id, cra_valor1, cra_valor2, cra_prazo) values (3, 0, 1000000, 4);"
                 "create sequence seq_pv10; select setval('seq_pv10', 700);");
        // The screens are registered before abre(), so that AbrirRotina can resolve "frmapoio".
        kv::RegistraTelasVendas();
        // Stands in for the recording dialog. Each call is counted and its arguments kept. The
        // answer is a visit one hour after the proposal, with the text "RETORNAR" and the type
        // 'R', which the attempt test then finds in the visit row. The lambda captures this, so
        // the destructor must clear the hook.
        kv::AgendaProximaVisitaHook = [this](const QDateTime &p, const QString &t) {
            ++agendamentos;
            proposta = p;
            textoProposto = t;
            return kv::ProximaVisita{p.addSecs(3600), QStringLiteral("RETORNAR"), QChar(u'R'), true};
        };
        // Opening the form here lets every test start with a form that is already shown.
        abre();
    }
    // The hook is cleared first because its lambda points at this fixture. After that the form is
    // deleted only if it still exists, and the registry is emptied for the next test.
    ~GravacaoApoio() override
    {
        kv::AgendaProximaVisitaHook = nullptr;
        if (FrmApoio)
            delete FrmApoio;
        kv::LimpaRegistroTelas();
    }
    void abre()
    {
        // The routine must open and set the global FrmApoio. When either check fails, the ASSERT
        // leaves abre() at once and f stays null.
        ASSERT_TRUE(AbrirRotina(QStringLiteral("frmapoio")));
        ASSERT_TRUE(FrmApoio);
        f = FrmApoio;
        // Puts in the four statuses that situacao() selects by their leading two-letter code. The
        // chain NC, AP, CA, AA is the one the history test follows.
        f->ComboSit->SetItems({QStringLiteral("NC - Orçamento"), QStringLiteral("AP - Aceito Pendente"),
                               QStringLiteral("CA - Crédito Analisado"), QStringLiteral("AA - Aceito Aprovado")});
    }
    // Returns the field of the order header query without checking it, so the name must exist in
    // QueryPV.
    TField *campo(const char *nome) { return f->QueryPV.FieldByName(QString::fromLatin1(nome)); }
    QString valor(const QString &sql) const { return tdb.scalar(sql); }
    // Selects the combo item whose code matches; for example, "AP" selects "AP - Aceito Pendente".
    void situacao(const char *codigo)
    {
        f->ComboSit->SetItemIndex(IndiceComboCodigo(f->ComboSit, QString::fromLatin1(codigo)));
    }
    // A new attendance of the customer, "Ativo", with the visit status
    // (0 Reagendar, 1 Realizada, 2 Tentativa) and an order of
    // representative 60, plan 2 and collection type 1.
    void novoAtendimento(int statusVisita = 1, int cliente = 50, const char *status = "NC")
    {
        // tbNovoClick() puts QueryPV into insert state before the customer is opened and the
        // header fields are set. Tests that need a customer-only save clear pvparcod, pvppcod and
        // pvtccod again after this call.
        f->tbNovoClick();
        f->Cadastro->AbreParceiro(cliente);
        // Book 5 is also the book the second workstation uses in
        // TwoAttendantsServingTheSameProductReserveBothQuantities.
        f->LivroCliente = 5;
        campo("pvparcod")->SetAsInteger(60);
        campo("pvppcod")->SetAsInteger(2);
        campo("pvtccod")->SetAsInteger(1);
        // Index 0 is the attendance type stored as 'A' in the visit row.
        f->ComboAtend->SetItemIndex(0);
        f->ComboStatus->SetItemIndex(statusVisita);
        situacao(status);
    }
    // The mult argument is the units per packaging. Beans default to 10 per bundle; rice is typed
    // as 12 for the box (packaging 101) and 1 for the unit (packaging 102). Quantities and values
    // are text, turned into decimals by dv, so they use a decimal point.
    void item(int produto, int embalagem, const char *qtde, const char *vv, const char *vvate, int mult = 10)
    {
        f->QueryPVI.Append();
        f->QueryPVI.FieldByName(QStringLiteral("pviprocod"))->SetAsInteger(produto);
        f->QueryPVI.FieldByName(QStringLiteral("pviuvessegcod"))->SetAsInteger(embalagem);
        f->QueryPVI.FieldByName(QStringLiteral("pviqtde"))->SetAsDecimal(dv(qtde));
        f->QueryPVI.FieldByName(QStringLiteral("pvivv"))->SetAsDecimal(dv(vv));
        f->QueryPVI.FieldByName(QStringLiteral("pvivvate"))->SetAsDecimal(dv(vvate));
        f->QueryPVI.FieldByName(QStringLiteral("pviuvemult"))->SetAsInteger(mult);
        // The line is posted first and the totals are then recalculated. This keeps the header
        // totals that the save checks in step with the lines.
        f->QueryPVI.Post();
        f->RecalculaTotais();
    }
    // Saves, answering each message; the bodies of the messages shown.
    QStringList grava()
    {
        // Queues six answers of 1, one for each message the save may show. None of these saves
        // shows more than two.
        kv::ModalScript script;
        for (int i = 0; i < 6; ++i)
            script.result(1);
        f->tbGravarClick();
        QStringList l;
        for (const kv::ShownDialog &d : script.shown())
            l << d.text.section(u'\n', 1).replace(QStringLiteral("\n"), QStringLiteral("|"));
        return l;
    }
    // The status history as "status:text:open" in order.
    QString historico(int pedido) const
    {
        // With no rows, coalesce returns an empty string. Rows with the same start time are
        // ordered by ctid, so the three rows one save writes keep the order in which they were
        // written.
        return tdb.scalar(QStringLiteral("select coalesce(string_agg(pvspvsta || ':' || pvsobs || ':' || "
                                         "case when pvsdhf is null then 'aberto' else 'fechado' end, ' | ' order by "
                                         "pvsdhi, ctid), '') from pvs where pvspvcod = %1")
                              .arg(pedido));
    }
    // trim_scale drops the trailing zeros, so a reservation of 30.000 reads "30". Only company
    // 10's stock row is read.
    QString reservado(int produto) const
    {
        return tdb.scalar(QStringLiteral("select trim_scale(estqtderes)::text from est where estprocod = %1 and "
                                         "estempparcod = 10")
                              .arg(produto));
    }
    // Order 900 of MERCADO AZUL stored with the status and ten bundles of
    // beans, its history row open, and shown in the form.
    void pedidoGravado(const char *status)
    {
        // The total of 130 is ten bundles at 13. A pvusuparcodalterando of 0 means no one holds
        // the order for editing. The history row starts an hour earlier, so it sorts before every
        // row a later save writes. %1 fills both the order's status and the status of its history
        // row.
        tdb.exec(QStringLiteral("insert into pv (pvcod, pvempparcod, pvcliparcod, pvparcod, pvppcod, pvtccod, "
                                "pvopnfcod, pvsta, pvdlanc, pvvt, pvusuparcodalterando, pvca) values (900, 10, 50, 60, "
                                "2, 1, 213, '%1', now(), 130, 0, 'CC');"
                                "insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvessegcod, pviqtde, "
                                "pviqtdeate, pvivv, pvivvate, pviuvemult) values (10, 900, 2, 201, 10, 0, 13, 13, 10);"
                                "insert into pvs (pvspvempparcod, pvspvcod, pvsparcod, pvspvsta, pvsdhi, pvsobs) values "
                                "(10, 900, 101, '%1', now() - interval '1 hour', 'cadastro')")
                     .arg(QLatin1String(status)));
        // Loads the stored order into the form in browse state, ready for tbAlterarClick().
        reabrePedido(900);
    }
    // A prospect (area 1) with a complete register, and order 900 of his
    // approved with its ten bundles served; a sales invoice before the
    // order's day makes it a repeat sale.
    void prospectComPedidoAprovado()
    {
        // Completes the prospect's register and sets his area and group to 1/1. The invoice 40
        // days back, under operation 211, is the earlier sale that makes this order a repeat sale.
        tdb.exec("insert into ra (racod, rades) values (1, 'MERCEARIA');"
                 "update par set parcnpjcpf = '11444777000161', parierg = 'ISENTO', parrua = 'RUA A', "
                 "parbai = 'CENTRO', parcep = '13000-000' where parcod = 50;"
                 "update cli set cli_av_codigo = 1, cli_cg_codigo = 1, cliruaent = 'RUA A', cliruacob = 'RUA A', "
                 "clibaient = 'CENTRO', clibaicob = 'CENTRO', clicepent = '13000-000', clicepcob = '13000-000', "
                 "climuncodent = 1, climuncodcob = 1, cliracod = 1 where cliparcod = 50;"
                 "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfdemi) values "
                 "(1, 10, 50, 1, '1', 'NA', 211, current_date - 40)");
        pedidoGravado("AA");
        // The reservation is set to 100 units, that is ten bundles of 10, which is what the
        // order's ten served bundles hold.
        tdb.exec("update pvi set pviqtdeate = 10 where pvipvcod = 900; "
                 "select teste_estoque(estempparcod, estprocod, 'estqtderes', 100) from est where estprocod = 2");
        // The order is reopened after the direct update, so that the form reads the served
        // quantities.
        reabrePedido(900);
    }
    void reabrePedido(int codigo)
    {
        // The query is closed before its parameters change; the parameters are the order code and
        // then company 10.
        f->QueryPV.Close();
        f->QueryPV.Params[0].SetValue(codigo);
        f->QueryPV.Params[1].SetValue(10);
        f->QueryPV.Open();
    }
};

TEST_F(GravacaoApoio, TheOrderChecksAsATableOfCases)
{
    // Order 800 holds the remote code REM-1, which the repeated-code cases collide with. Counting
    // only orders below 800 keeps it out of the checks on new orders, which are numbered from 701.
    tdb.exec("insert into pv (pvcod, pvempparcod, pvcliparcod, pvparcod, pvppcod, pvtccod, pvopnfcod, pvsta, pvdlanc, "
             "pvcodrem, pvusuparcodalterando, pvca) values (800, 10, 50, 60, 2, 1, 213, 'NC', now(), 'REM-1', 0, 'CC')");
    const QString sucesso = QStringLiteral("Pedido Gravado com Sucesso");
    const struct Caso {
        const char *nome;
        int cliente;
        const char *vv, *vvate;
        const char *preparo;
        const char *remoto;
        QString mensagem;
    } casos[] = {
        // 10,00 against 9,50 is 5,26 % over the sale value, above the margin of 5.
        {"margin just above", 50, "10", "9.50", "", "",
         QStringLiteral("Esse desconto não é permitido devido a margem de pedido deste esse R.C.A. .")},
        {"margin just below", 50, "10", "9.53", "", "", sucesso},
        {"a cent below the minimum", 50, "99.99", "99.99",
         "update conf set conf_usavalminped_desk = 'S'; update cli set cli_valorminped = 100", "",
         QStringLiteral("Esse pedido deve ter o valor total maior ou igual ao valor mínimo para pedido , definido nos "
                        "Dados Gerenciais desse cliente .|Valor Mínimo para Pedido atual:100,00.")},
        {"the minimum itself", 50, "100", "100",
         "update conf set conf_usavalminped_desk = 'S'; update cli set cli_valorminped = 100", "", sucesso},
        {"a CPF customer on an operation not sold to CPF", 51, "10", "10", "", "",
         QStringLiteral("Essa operação de nota fiscal não permite venda para cliente CPF.|Esse pedido não pode ser "
                        "gravado nessa situação.|Para mais detalhes consulte a rotina de manutenção de operação de "
                        "vendas de mercadoria.")},
        {"a repeated remote code", 50, "10", "10", "", "REM-1", QStringLiteral("Código Remoto já cadastrado.")},
        {"a negative sale value", 50, "10", "-1", "", "", QStringLiteral("Informe o valor ou o desconto do produto.")},
        {"a remote code of a deleted order", 50, "10", "10", KV_CARGA_STATUS "update pv set pvsta = 'EX' where pvcod = 800", "REM-1",
         sucesso},
    };
    // Each case first undoes what the earlier cases may have set: the minimum-order rule is turned
    // off, the customer's minimum becomes 0, and order 800 goes back to NC after the last case
    // marked it EX.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        tdb.exec("update conf set conf_usavalminped_desk = 'N'; update cli set cli_valorminped = 0;"
                 KV_CARGA_STATUS "update pv set pvsta = 'NC' where pvcod = 800");
        // An empty preparation or remote code is skipped by testing its first character.
        if (*c.preparo)
            tdb.exec(QString::fromLatin1(c.preparo));
        novoAtendimento(1, c.cliente);
        if (*c.remoto)
            campo("pvcodrem")->SetAsString(QString::fromLatin1(c.remoto));
        // Both margin cases use the values of this line. The sale value 10 against 9.53 is 0.47 /
        // 9.53 = 4.93 % over, which is under the margin of 5 and is saved.
        item(1, 102, "1", c.vv, c.vvate, 1);
        const QStringList mensagens = grava();
        ASSERT_FALSE(mensagens.isEmpty());
        EXPECT_EQ(mensagens.last(), c.mensagem);
        // A save counts as done only when its last message is the success message. A refused save
        // must leave neither an order nor a visit.
        const bool gravado = c.mensagem == sucesso;
        EXPECT_EQ(valor("select count(*) from pv where pvcod < 800"), gravado ? "1" : "0");
        EXPECT_EQ(valor("select count(*) from visitas"), gravado ? "1" : "0");
        if (gravado) {
            EXPECT_EQ(f->QueryPV.State(), dsBrowse);
            // The rows of the saved case are deleted, so the counts of the next case start again
            // from zero.
            tdb.exec("delete from pvs; delete from visitas; delete from pvi where pvipvcod < 800;"
                     "delete from pv where pvcod < 800");
        } else {
            // Refused: still being typed, nothing left open.
            EXPECT_EQ(f->QueryPV.State(), dsInsert);
            EXPECT_FALSE(db.InTransaction());
            // The typed order is cancelled, so the next novoAtendimento() starts from browse
            // state.
            f->QueryPV.Cancel();
        }
    }

    // An item without quantity is refused by the save too.
    novoAtendimento(1);
    // A quantity of 0 is refused with a single message and writes nothing.
    item(1, 102, "0", "10", "10", 1);
    EXPECT_EQ(grava(), QStringList{"A quantidade deve ser maior que zero!"});
    EXPECT_EQ(valor("select count(*) from pv where pvcod < 800"), "0");
    f->QueryPV.Cancel();

    // A change of an order keeps its repeated remote code.
    tdb.exec("insert into pv (pvcod, pvempparcod, pvcliparcod, pvparcod, pvppcod, pvtccod, pvopnfcod, pvsta, pvdlanc, "
             "pvcodrem, pvusuparcodalterando, pvca) values (801, 10, 50, 60, 2, 1, 213, 'NC', now(), 'REM-1', 0, 'CC');"
             "insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvessegcod, pviqtde, pviqtdeate, pvivv, "
             "pvivvate, pviuvemult) values (10, 801, 2, 201, 1, 0, 13, 13, 10)");
    // Order 801 shares REM-1 with order 800. Reopening it and changing only its status shows that
    // an order's own remote code is not counted as a repeat.
    reabrePedido(801);
    f->tbAlterarClick();
    ASSERT_EQ(f->QueryPV.State(), dsEdit);
    situacao("AP");
    EXPECT_EQ(grava(), QStringList{sucesso});
    EXPECT_EQ(valor("select pvsta || '/' || pvcodrem from pv where pvcod = 801"), "AP/REM-1");
}

TEST_F(GravacaoApoio, ARefusalFoundUnderTheLocksIsShownOnceRolledBack)
{
    // An approved order of a private person under an operation of kind
    // "GC": nothing else invoiced this month, so 100 % of the invoicing
    // would go to private persons against a limit of 50 %. The check runs
    // with the customer's and the stock's rows locked; another workstation
    // takes both while the attendant reads the refusal.
    tdb.exec("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id, opnfsta, opnfsit, "
             "opnfcpr) values (217, 'VENDA GC', 'S', 'VE', 'NF', 1, 'GC', 'A', 'S');"
             "insert into eol (eolempparcod, eolopnfcod, eol_vende_cpf) values (10, 217, 'S');"
             "update conf set conf_perc_fat_cpf = 50");
    // Customer 51 is the CPF customer of the case table.
    novoAtendimento(1, 51, "AA");
    // Operation 217 sells to CPF customers (eol_vende_cpf 'S'), so the save gets past that check
    // and reaches the invoicing percentage under kind "GC".
    campo("pvopnfcod")->SetAsInteger(217);
    campo("pvppcod")->SetAsInteger(1);
    item(1, 102, "2", "10", "10", 1);
    // The customer's row and the stock row the check locks. NOWAIT makes a held lock fail at once
    // instead of waiting.
    const QString travas = QStringLiteral("select 1 from cli where cliparcod = 51 for update nowait; select 1 from est "
                                          "where estempparcod = 10 and estprocod = 1 for update nowait");
    bool livre = false;
    // The callback runs while the refusal is on screen. It probes the two rows at that moment,
    // records whether they were free and only then answers 1.
    kv::ModalScript script;
    script.call([&](QDialog &d) {
        livre = kv::test::locksFreeNow(tdb, travas);
        kv::ModalAnswer::result(1).apply(d);
    });
    f->tbGravarClick();
    // The refusal must be the only dialog shown.
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text.section(u'\n', 1),
              "Pedido não aceito! Este pedido totalizaria : 100,00% de Faturamento para CPF\nO LIMITE ATUAL É DE : "
              "50,00%");
    EXPECT_EQ(script.shown()[0].flags, 4);
    EXPECT_TRUE(livre) << "the refusal was shown with the customer's or the stock's rows locked";
    // After the refusal no transaction is open, no order of customer 51 is stored and the form is
    // still in insert state.
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(valor("select count(*) from pv where pvcliparcod = 51"), "0");
    EXPECT_EQ(f->QueryPV.State(), dsInsert) << "the order stays as typed";
    f->QueryPV.Cancel();
}

TEST_F(GravacaoApoio, ServedQuantitiesFollowTheStatusAndTheOperation)
{
    const struct Caso {
        const char *nome;
        const char *status;
        int operacao;
        // Each case gives both products the same stock, because teste_estoque runs over every est
        // row.
        const char *estoque;  // units of each product in stock
        const char *pedido;   // pvsta/pvqtdetitensate/pvvtate
        const char *itens;    // served quantities
        const char *reserva;  // beans reserved
    } casos[] = {
        {"a quote serves nothing", "NC", 213, "100", "NC/0/0", "4:0 2:0", "0"},
        {"pending serves nothing", "AP", 213, "100", "AP/0/0", "4:0 2:0", "0"},
        {"approved serves what the stock has", "AA", 213, "30", "AA/2/105", "4:3 2:2", "30"},
        {"kind C serves everything whatever the stock", "AA", 214, "0", "AA/2/118", "4:4 2:2", "0"},
        {"a first approval without stock is refused", "AA", 213, "0", "RE/0/0", "4:0 2:0", "0"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Clears every order and sets each stock row to the case's quantity with nothing reserved,
        // so that no case sees the reservations of the one before it.
        tdb.exec(QStringLiteral("delete from pvs; delete from visitas; delete from pvi; delete from pv;"
                                "select teste_estoque(estempparcod, estprocod, 'estqtderes', 0), teste_estoque(estempparcod, estprocod, 'estqtde', %1) from est")
                     .arg(QLatin1String(c.estoque)));
        novoAtendimento(1, 50, c.status);
        // The operation is set after novoAtendimento(), which leaves the operation of the form.
        campo("pvopnfcod")->SetAsInteger(c.operacao);
        item(2, 201, "4", "13", "13");
        item(1, 101, "2", "33", "33", 12);
        grava();
        // The save must end in browse state in every case, including the refused one, which is
        // stored with status RE.
        ASSERT_EQ(f->QueryPV.State(), dsBrowse);
        EXPECT_EQ(valor("select concat_ws('/', pvsta, pvqtdetitensate, trim_scale(pvvtate)) from pv"), c.pedido);
        EXPECT_EQ(valor("select string_agg(trim_scale(pviqtde) || ':' || trim_scale(pviqtdeate), ' ' order by "
                        "pviprocod desc) from pvi"),
                  c.itens);
        EXPECT_EQ(reservado(2), c.reserva);
        // "Situação" shows the status stored; none for a refused order.
        EXPECT_EQ(f->StatusSelecionado(), QString::fromLatin1(c.pedido).left(2) == "RE" ? QString()
                                                                                          : QString::fromLatin1(c.status));
    }
}

TEST_F(GravacaoApoio, EachLineIsServedFromWhatTheEarlierLinesOfTheSaveLeft)
{
    // Rice typed as a box of 12 and as 12 units while another order held
    // it all ("Estoque" 0); by "Gravar" that order is gone. The box takes
    // what is free, and the units only what the box left: whole boxes
    // unless the box is sold in fractions, and then a part whose units
    // are whole, so that what is reserved (and later invoiced) leaves no
    // fraction of a unit behind.
    const struct Caso {
        const char *nome;
        const char *estoque;
        const char *fracionada;
        // Both rice lines are listed in the order of their packaging: first the box (101), then
        // the units (102).
        const char *itens;    // box, units served
        const char *reserva;  // rice reserved
    } casos[] = {
        {"the box takes the last 12", "12", "N", "1 0", "12"},
        {"5 units make no whole box", "5", "N", "0 5", "5"},
        {"5 units make a quarter box of 3 units", "5", "S", "0.25 2", "5"},
        {"30 units serve both", "30", "N", "1 12", "24"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Only rice's stock is reset. The fractional flag is set on every packaging row of the
        // box.
        tdb.exec(QStringLiteral("delete from pvs; delete from visitas; delete from pvi; delete from pv;"
                                "select teste_estoque(estempparcod, estprocod, 'estqtderes', 0), teste_estoque(estempparcod, "
                                "estprocod, 'estqtde', %1) from est where estprocod = 1;"
                                "update uve set uvepermitirvendafracionada = '%2' where uvecod = 101 or "
                                "uvessegcod = 101")
                     .arg(QLatin1String(c.estoque), QLatin1String(c.fracionada)));
        novoAtendimento(1, 50, "AA");
        item(1, 101, "1", "33", "33", 12);
        item(1, 102, "12", "2.9", "2.9", 1);
        grava();
        ASSERT_EQ(f->QueryPV.State(), dsBrowse);
        EXPECT_EQ(valor("select string_agg(trim_scale(pviqtdeate)::text, ' ' order by pviuvessegcod) from pvi"), c.itens);
        EXPECT_EQ(reservado(1), c.reserva);
        // Whatever the case, the reservation never exceeds the stock, and it equals the sum of the
        // reserved lines that f_reserva_linhas returns for company 10 and product 1.
        EXPECT_EQ(valor("select concat_ws(' ', estqtde - estqtderes >= 0, estqtderes = (select coalesce(sum(qtde), 0) "
                        "from f_reserva_linhas(10, array[1]))) from est where estempparcod = 10 and estprocod = 1"),
                  "t t");
    }
}

TEST_F(GravacaoApoio, TheStatusHistoryFollowsTheChain)
{
    // A new order saved straight as approved gets the earlier steps open.
    novoAtendimento(1, 50, "AA");
    item(1, 101, "1", "33", "33", 12);
    grava();
    // A first save as AA writes every earlier step of the chain, AP, CA and AA, and leaves all
    // three open.
    EXPECT_EQ(historico(701), "AP:Pedido Pendente:aberto | CA:Crédito Analisado:aberto | AA:Aceito Aprovado:aberto");
    // Every history row takes employee 101 from the user, and collection type 1 and plan 2 from
    // the order.
    EXPECT_EQ(valor("select string_agg(distinct pvsparcod || '/' || pvspvtccod || '/' || pvspvppcod, ' ') from pvs"),
              "101/1/2");

    // A quote confirmed, and taken back.
    pedidoGravado("NC");
    f->tbAlterarClick();
    situacao("AP");
    grava();
    EXPECT_EQ(historico(900), "NC:cadastro:fechado | AP:Pedido Pendente:aberto");
    f->tbAlterarClick();
    ASSERT_EQ(f->QueryPV.State(), dsEdit);
    // Going back to NC closes AP and opens a new NC row with its own text, so the history keeps
    // both passes through NC.
    situacao("NC");
    grava();
    EXPECT_EQ(historico(900), "NC:cadastro:fechado | AP:Pedido Pendente:fechado | "
                              "NC:Pedido Não Confirmado. (Orcamento):aberto");
    // A change that keeps the status writes no history.
    f->tbAlterarClick();
    situacao("NC");
    grava();
    // A save that keeps the status adds no row, so order 900 still has three.
    EXPECT_EQ(valor("select count(*) from pvs where pvspvcod = 900"), "3");
    // The save releases the editing mark that tbAlterarClick() set, back to 0.
    EXPECT_EQ(valor("select pvusuparcodalterando from pv where pvcod = 900"), "0");
}

TEST_F(GravacaoApoio, TheCutsReportNamesWhatWasNotServed)
{
    const struct Caso {
        const char *nome;
        const char *feijao;  // units of beans in stock
        QStringList memo;    // empty: announced as saved
    } casos[] = {
        {"partly served", "100",
         kCabecalhoCortes + QStringList{linhaCorte("2", "FEIJAO VOVO FD 10", "15", "10"), QString(),
                                        valorAtendido("196,00")}},
        {"refused", "0",
         QStringList{QString(), QStringLiteral("Pedido Recusado."), QString(),
                     linhaCorte("2", "FEIJAO VOVO FD 10", "15", "0"), linhaCorte("1", "ARROZ TIO CX 12", "2", "0"),
                     QString(), valorAtendido("0,00")}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The last case's order gone, its reservation with it.
        tdb.exec(QStringLiteral("delete from pvs; delete from visitas; delete from pvi; delete from pv; select "
                                "teste_estoque(estempparcod, estprocod, 'estqtderes', 0) from est; select "
                                "teste_estoque(estempparcod, estprocod, 'estqtde', %1) from est")
                     .arg(QLatin1String(c.feijao)));
        novoAtendimento(1, 50, "AA");
        item(2, 201, "15", "13", "13");
        item(1, 101, "2", "33", "33", 12);
        const QStringList mensagens = grava();
        // The memo shows the report line by line. The single message of the save is the same
        // report after the dialog's first line, which is why it starts with "|" for the memo's
        // leading blank line.
        EXPECT_EQ(f->MemoCortes->Text().split(u'\n'), c.memo);
        EXPECT_FALSE(f->MemoCortes->isHidden());
        ASSERT_EQ(mensagens.size(), 1);
        EXPECT_EQ(mensagens[0], c.memo.join(u'|'));
    }

    // A new order hides the last save's cuts from over its items.
    f->tbNovoClick();
    // A new order must hide the memo left by the last save.
    EXPECT_TRUE(f->MemoCortes->isHidden());
    f->QueryPV.Cancel();

    // Everything served: announced, no memo.
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 240), teste_estoque(estempparcod, estprocod, 'estqtderes', 0) from est");
    novoAtendimento(1, 50, "AA");
    item(1, 101, "2", "33", "33", 12);
    EXPECT_EQ(grava(), QStringList{"Pedido Gravado com Sucesso"});
    EXPECT_TRUE(f->MemoCortes->isHidden());
    EXPECT_EQ(reservado(1), "24");
}

TEST_F(GravacaoApoio, TheVisitOfANewAttendance)
{
    // Realised with an order: the visit carries the new order.
    novoAtendimento(1);
    item(1, 101, "1", "33", "33", 12);
    EXPECT_EQ(grava(), QStringList{"Pedido Gravado com Sucesso"});
    // The visit carries customer 50, order 701, type 'N', attendance 'A' and employee 101 in its
    // three seller fields. It is marked as realised and has no attempt flag.
    EXPECT_EQ(valor("select concat_ws('/', visitas_cliparcod, visitas_cod_pedido, visitas_tipo, visitas_atend, "
                    "visitas_cod_vendedor, visitas_cod_vendedor_realizou, visitas_funparcod, "
                    "visitas_data_realizacao is not null, coalesce(visitas_tentativa, '-')) from visitas"),
              "50/701/N/A/101/101/101/t/-");
    // The customer's last-visit pointer must be the visit just written.
    EXPECT_EQ(valor("select cli_id_ult_visita = (select visitas_cod from visitas) from cli where cliparcod = 50"), "t");
    EXPECT_EQ(valor("select concat_ws('/', pvcliparcod, pv_av_codigo, pv_cg_codigo, pvsupparcod) from pv"), "50/3/4/70");
    EXPECT_EQ(f->QueryPV.State(), dsBrowse);
    EXPECT_EQ(f->CodigoPedidoAtual, 701);
    // A realised visit with an order does not ask for a next visit.
    EXPECT_EQ(agendamentos, 0);

    // "Reagendar" with an order is refused before anything is written.
    novoAtendimento(0);
    item(1, 101, "1", "33", "33", 12);
    EXPECT_EQ(grava(), QStringList{"A visita deve ser finalizada quando se tem pedido lançado."});
    EXPECT_EQ(valor("select count(*) from visitas"), "1");
    EXPECT_EQ(f->QueryPV.State(), dsInsert);
    f->QueryPV.Cancel();

    // The attendance's own fields are required.
    f->tbNovoClick();
    f->Cadastro->AbreParceiro(50);
    EXPECT_EQ(grava(), QStringList{"Defina o Tipo de Atendimento."});
    f->ComboAtend->SetItemIndex(1);
    EXPECT_EQ(grava(), QStringList{"Defina o Status da Visita."});
    f->ComboStatus->SetItemIndex(1);
    f->ComboSit->SetItemIndex(-1);
    EXPECT_EQ(grava(), QStringList{"Defina o Status do Pedido."});
    f->QueryPV.Cancel();
    EXPECT_EQ(agendamentos, 0);
}

TEST_F(GravacaoApoio, AnAttemptSchedulesTheNextVisitUnlessOneIsOpen)
{
    const QString aberta =
        QStringLiteral("Novo Agendamento não poderá ser lançado porque este cliente já possui visita em aberto.");
    // With an open visit: the attempt is written, the warning shown, and the
    // save commits.
    tdb.exec("insert into visitas (visitas_cliparcod, visitas_data_agendamento, visitas_cod_vendedor, visitas_tipo) "
             "values (50, now() + interval '2 days', 101, 'N')");
    novoAtendimento(2);
    item(1, 101, "1", "33", "33", 12);
    // The warning comes before the success message, and the hook is not called. The visit rows
    // show the open visit untouched and the attempt written with order 701, flag 'S' and as
    // realised.
    EXPECT_EQ(grava(), (QStringList{aberta, "Pedido Gravado com Sucesso"}));
    EXPECT_EQ(agendamentos, 0);
    EXPECT_EQ(valor("select string_agg(concat_ws('/', coalesce(visitas_cod_pedido::text, '-'), "
                    "coalesce(visitas_tentativa, '-'), visitas_data_realizacao is not null), ' ' order by visitas_cod) "
                    "from visitas"),
              "-/-/f 701/S/t");
    EXPECT_EQ(valor("select count(*) from pv where pvcod = 701"), "1");

    // Without one, the dialog proposes the criteria's days (at least one,
    // on a working day) and its answer is the next visit.
    tdb.exec("delete from visitas");
    const QDateTime antes = QDateTime::currentDateTime();
    novoAtendimento(2);
    // Clearing the representative, plan and collection type turns this into a save with no order,
    // so no message is shown at all.
    for (const char *c : {"pvparcod", "pvppcod", "pvtccod"})
        campo(c)->Clear();
    f->MemoObsVisita->SetText(QStringLiteral("NAO ATENDEU"));
    EXPECT_EQ(grava(), QStringList{});
    ASSERT_EQ(agendamentos, 1);
    // The proposal is the term of the criterion, 4 days, moved to the next working day by
    // ProximoDiaUtil.
    EXPECT_EQ(proposta.date(), ProximoDiaUtil(antes.date().addDays(4), true));
    EXPECT_TRUE(textoProposto.isEmpty()) << "an attempt does not carry its note";
    // The attempt row has order 0, the flag 'S' and the typed note. The row the hook's answer
    // writes is unrealised and has type 'R' with the text "RETORNAR".
    EXPECT_EQ(valor("select string_agg(concat_ws('/', coalesce(visitas_cod_pedido::text, '-'), "
                    "coalesce(visitas_tentativa, '-'), visitas_data_realizacao is not null, visitas_tipo, visitas_obs), "
                    "' ' order by visitas_cod) from visitas"),
              "0/S/t/N/NAO ATENDEU -/-/f/R/RETORNAR");
    // The schedule is the hook's answer, one hour after the proposal, compared to the minute.
    EXPECT_EQ(valor("select to_char(visitas_data_agendamento, 'YYYY-MM-DD HH24:MI') from visitas where "
                    "visitas_data_realizacao is null"),
              proposta.addSecs(3600).toString(QStringLiteral("yyyy-MM-dd HH:mm")));

    // No rule for the customer's sales: one day ahead.
    EXPECT_EQ(kv::PrazoProximaVisitaApoio(9, kv::Decimal()), 1);
    // A term of 0 is raised to one day. The Saturday this reaches is then moved on to the Monday,
    // at the same time of day.
    EXPECT_EQ(kv::DataProximaVisitaApoio(QDateTime(QDate(2026, 12, 18), QTime(15, 30)), 0),
              QDateTime(QDate(2026, 12, 21), QTime(15, 30)));
}

TEST_F(GravacaoApoio, SavingOnlyTheCustomerCancelsTheEmptyOrder)
{
    // Sets the customer's area to 1 before the save.
    tdb.exec("update cli set cli_av_codigo = 1 where cliparcod = 50");
    novoAtendimento(1);
    // With no representative, plan or collection type, and no items, the typed order counts as
    // empty.
    for (const char *c : {"pvparcod", "pvppcod", "pvtccod"})
        campo(c)->Clear();
    // The partner register must go into edit state, so that the description change is saved with
    // the attendance.
    ASSERT_TRUE(f->Cadastro->Alterar());
    f->Cadastro->QueryPar.FieldByName(QStringLiteral("pardes"))->SetAsString(QStringLiteral("MERCADO AZUL LTDA"));
    // With no message shown, the form leaves insert state and stores no order. The customer's new
    // description and a visit with order 0 are written.
    EXPECT_EQ(grava(), QStringList{});
    EXPECT_NE(f->QueryPV.State(), dsInsert);
    EXPECT_EQ(valor("select count(*) from pv"), "0");
    EXPECT_EQ(valor("select pardes from par where parcod = 50"), "MERCADO AZUL LTDA");
    EXPECT_EQ(valor("select visitas_cod_pedido || '/' || visitas_tipo from visitas"), "0/N");

    // A payment plan typed without items is not an empty order.
    novoAtendimento(1);
    EXPECT_EQ(grava(), QStringList{"Informe os Itens do Pedido"});
    EXPECT_EQ(f->QueryPV.State(), dsInsert);
    f->QueryPV.Cancel();
}

TEST_F(GravacaoApoio, AFailureInTheMiddleLeavesNothingAndTheAttendanceCanBeSavedAgain)
{
    // The trigger makes every history insert fail, so the save fails after the order and its lines
    // have been written in the same transaction.
    tdb.exec("create function falha_pvs() returns trigger language plpgsql as $$ begin raise exception "
             "'falha injetada no historico'; end $$;"
             "create trigger falha_pvs before insert on pvs for each row execute function falha_pvs()");
    novoAtendimento(1, 50, "AA");
    item(1, 101, "2", "33", "33", 12);
    f->MemoObs->SetText(QStringLiteral("ENTREGAR CEDO"));
    const QStringList mensagens = grava();
    ASSERT_EQ(mensagens.size(), 1);
    // The message carries the database's exception text.
    EXPECT_TRUE(mensagens[0].contains(QStringLiteral("falha injetada no historico"))) << mensagens[0].toStdString();
    // The order, its lines, the visit and the reservation are all gone, and no transaction stays
    // open.
    EXPECT_EQ(valor("select count(*) from pv"), "0");
    EXPECT_EQ(valor("select count(*) from pvi"), "0");
    EXPECT_EQ(valor("select count(*) from visitas"), "0");
    EXPECT_EQ(reservado(1), "0");
    EXPECT_FALSE(db.InTransaction());
    // What was typed is still there.
    EXPECT_EQ(f->QueryPV.State(), dsInsert);
    // The typed line and the note survive, so the same attendance can be saved again without
    // retyping.
    EXPECT_EQ(f->QueryPVI.RecordCount(), 1);
    EXPECT_EQ(f->MemoObs->Text(), "ENTREGAR CEDO");

    tdb.exec("drop trigger falha_pvs on pvs");
    EXPECT_EQ(grava(), QStringList{"Pedido Gravado com Sucesso"});
    // The number drawn by the failed attempt is a gap.
    EXPECT_EQ(valor("select concat_ws('/', pvcod, pvsta, pvobs) from pv"), "702/AA/ENTREGAR CEDO");
    EXPECT_EQ(valor("select count(*) from pvi where pvipvcod = 702"), "1");
    EXPECT_EQ(historico(702), "AP:Pedido Pendente:aberto | CA:Crédito Analisado:aberto | AA:Aceito Aprovado:aberto");
    // The second save writes the full chain, the reservation of 2 × 12 = 24 and a visit pointing
    // to 702.
    EXPECT_EQ(reservado(1), "24");
    EXPECT_EQ(valor("select visitas_cod_pedido from visitas"), "702");
}

// A new approved attendance of a prospect saved after a failed attempt
// writes what a first attempt writes: the failed one left its status in
// the order's row, which is not the status the screen loaded.
TEST_F(GravacaoApoio, ARepeatedSaveOfANewApprovedAttendanceWritesWhatAFirstSaveWrites)
{
    // Completes the prospect's register but leaves his area and group to each pass of the loop.
    // The failing function is created here, but its trigger is attached only in the pass with a
    // failure.
    tdb.exec("insert into ra (racod, rades) values (1, 'MERCEARIA');"
             "update par set parcnpjcpf = '11444777000161', parierg = 'ISENTO', parrua = 'RUA A', "
             "parbai = 'CENTRO', parcep = '13000-000' where parcod = 50;"
             "update cli set cliruaent = 'RUA A', cliruacob = 'RUA A', clibaient = 'CENTRO', clibaicob = 'CENTRO', "
             "clicepent = '13000-000', clicepcob = '13000-000', climuncodent = 1, climuncodcob = 1, cliracod = 1 "
             "where cliparcod = 50;"
             "create function falha_pvs() returns trigger language plpgsql as $$ begin raise exception "
             "'falha injetada no historico'; end $$");
    // Reads the order's area, group and sale type together with the customer's area and group, as
    // one string.
    const auto gravado = [this] {
        return valor("select concat_ws('/', pv_av_codigo, pv_cg_codigo, coalesce(pv_tipo_venda, '-')) || ' | cli ' "
                     "|| cli_av_codigo || '/' || cli_cg_codigo from pv join cli on cliparcod = pvcliparcod");
    };
    QStringList resultados;
    // The first pass is a clean save. The second pass saves after a failed attempt, and both
    // passes must store the same string.
    for (const bool falhaAntes : {false, true}) {
        SCOPED_TRACE(falhaAntes ? "after a failure" : "first attempt");
        // Each pass drops every order, recomputes company 10's reservations and sets the customer
        // back to area and group 1/1.
        tdb.exec("delete from visitas; delete from pvs; delete from pvi; delete from pv; select f_tratar_reserva(10); "
                 "update cli set cli_av_codigo = 1, cli_cg_codigo = 1 where cliparcod = 50");
        novoAtendimento(1, 50, "AA");
        item(1, 101, "2", "33", "33", 12);
        if (falhaAntes) {
            tdb.exec("create trigger falha_pvs before insert on pvs for each row execute function falha_pvs()");
            // The failed attempt shows a single message and stores no order; the trigger is then
            // dropped before the second save.
            ASSERT_EQ(grava().size(), 1);
            EXPECT_EQ(valor("select count(*) from pv"), "0");
            tdb.exec("drop trigger falha_pvs on pvs");
        }
        EXPECT_EQ(grava(), QStringList{"Pedido Gravado com Sucesso"});
        resultados << gravado();
    }
    EXPECT_EQ(resultados.value(1), resultados.value(0));
    // In both passes the customer's area and group end as 1/1.
    EXPECT_TRUE(resultados.value(0).endsWith(QStringLiteral(" | cli 1/1"))) << resultados.value(0).toStdString();
}

TEST_F(GravacaoApoio, AFailedChangeKeepsTheOrderMarkedUntilCancelled)
{
    pedidoGravado("NC");
    f->tbAlterarClick();
    ASSERT_EQ(f->QueryPV.State(), dsEdit);
    // The trigger makes every update of a customer row fail, so the save fails after
    // tbAlterarClick() has already marked the order.
    tdb.exec("create function falha_cli() returns trigger language plpgsql as $$ begin raise exception "
             "'cliente bloqueado'; end $$;"
             "create trigger falha_cli before update on cli for each row execute function falha_cli()");
    situacao("AP");
    const QStringList mensagens = grava();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].contains(QStringLiteral("cliente bloqueado")));
    // The form stays in edit state. The stored order keeps NC and the mark of employee 101, and
    // its history row is still the one that was open.
    EXPECT_EQ(f->QueryPV.State(), dsEdit);
    EXPECT_EQ(valor("select pvsta || '/' || pvusuparcodalterando from pv where pvcod = 900"), "NC/101");
    EXPECT_EQ(historico(900), "NC:cadastro:aberto");
    f->QueryPV.Cancel();
    // Only the cancel clears the editing mark back to 0.
    EXPECT_EQ(valor("select pvusuparcodalterando from pv where pvcod = 900"), "0");
}

TEST_F(GravacaoApoio, TwoAttendantsServingTheSameProductReserveBothQuantities)
{
    // Ten bundles of beans free: the other attendant takes seven and this
    // one, waiting for him, serves the three left.
    kv::test::DuasEstacoes(
        tdb, db,
        [&] {
            // The other workstation's order is built outside the form: its line query writes
            // straight to pvi, keyed by company, order, product and packaging.
            kv::test::PedidoEmCache outro(*vuzov);
            outro.QueryPVI.SetUpdateObject(nullptr);
            outro.QueryPVI.SetTableName(QStringLiteral("pvi"));
            outro.QueryPVI.SetKeyFieldNames(QStringLiteral("pvipvempparcod;pvipvcod;pviprocod;pviuvessegcod"));
            outro.novo(50, 2, 213);
            outro.item(2, 201, "7", "13", "13", 10);
            // 91 is the total of 7 bundles at 13.
            outro.QueryPV.FieldByName(QStringLiteral("pvvt"))->SetAsInteger(91);
            // The status, operation data, book and customer document that the save steps take
            // instead of the form.
            DadosOperacao operacao;
            kv::EstadoGravacaoApoio estado;
            estado.situacao = QStringLiteral("AA");
            estado.operacao = &operacao;
            estado.livro = 5;
            estado.documentoCliente = QStringLiteral("12345678000199");
            // The preparation step runs while the header is still in insert state; the header is
            // then posted and written. This mirrors the form's own order of calls.
            kv::AntesGravarPedidoApoio(&outro.DsPV, &outro.DsPVI, estado);
            outro.QueryPV.Post();
            kv::GravaPedidoApoio(&outro.DsPV, &outro.DsPVI, estado);
        },
        [&] {
            novoAtendimento(1, 50, "AA");
            item(2, 201, "5", "13", "13");
            grava();
        });
    // The other workstation's order takes 701 with all seven bundles; this attendance's order
    // takes 702 with the three left.
    EXPECT_EQ(valor("select string_agg(pvcod || ':' || trim_scale(pviqtdeate), ' ' order by pvcod) from pv join pvi "
                    "on pvipvcod = pvcod"),
              "701:7 702:3");
    // Both reservations add up: 70 + 30 = 100 units.
    EXPECT_EQ(reservado(2), "100");
}

}  // namespace

TEST_F(GravacaoApoio, TheOrderPrintCarriesItsParametersInOrderAndTheMemosAsShown)
{
    // Captures each print instead of producing it: the report file, the parameter names and
    // values, and the printed texts.
    kv::test::ImpressaoRave rave;
    // No order: nothing to print, and the button comes back.
    f->QueryPV.Close();
    {
        kv::ModalScript script;
        script.result(1);
        f->tbImprimirClick();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text.section(u'\n', 1), "Nestas condições não há o que ser impresso.");
        EXPECT_EQ(script.shown()[0].flags, 8);
    }
    EXPECT_TRUE(f->tbImprimir->isEnabled());
    EXPECT_TRUE(rave.impressoes.isEmpty());

    // Gives company 10 a city and a full register, which fill the header parameters of the print.
    tdb.exec(kv::test::ImpressaoRave::SqlEmpresaComCidade(10)
             + "update par set parcnpjcpf = '11222333000181', parierg = '123456', parrua = 'RUA UM', parbai = "
               "'CENTRO', parcep = '13000000', parfone = '1930000000', parfax = '1930000001' where parcod = 10");
    novoAtendimento(1, 50, "AA");
    item(2, 201, "4", "13", "13");
    item(1, 101, "2", "33", "33", 12);
    grava();
    ASSERT_EQ(f->CodigoPedidoAtual, 701);
    // Typed after the save and not saved: printed as shown.
    f->MemoObs->SetText(QStringLiteral("LIGAR ANTES DE ENTREGAR"));
    f->MemoCob->SetText(QStringLiteral("BOLETO POR EMAIL"));
    f->tbImprimirClick();
    ASSERT_EQ(rave.impressoes.size(), 1);
    const auto &p = rave.impressoes[0];
    EXPECT_EQ(p.arquivo, "Pedido.RAV");
    // The parameters must come in exactly this order, not just with these names.
    EXPECT_EQ(p.nomes, (QStringList{"Data", "Vendedor", "FormaPag", "TipoCob", "Empresa1", "Empresa2", "Empresa3",
                                    "Empresa4", "municipio", "UF", "municipioent", "UFent", "RefEnt", "municipiocob",
                                    "UFcob", "RefCob", "Operacao", "ObsCli", "ObsPed", "ObsPedCom", "ObsPedMap",
                                    "ObsCob", "RamoAtividade", "Beneficio"}));
    // Looks a parameter up by its position in the list of names; an unknown name yields an empty
    // string.
    const auto parametro = [&p](const char *nome) { return p.valores.value(p.nomes.indexOf(QLatin1String(nome))); };
    EXPECT_EQ(parametro("Operacao"), "213-VENDA TELE");
    EXPECT_EQ(parametro("ObsPed"), "LIGAR ANTES DE ENTREGAR");
    EXPECT_EQ(parametro("ObsCob"), "BOLETO POR EMAIL");
    EXPECT_EQ(parametro("Vendedor"), "RCA SESSENTA");
    // The company document is printed with its punctuation added to the stored digits.
    EXPECT_EQ(parametro("Empresa2"), "CNPJ:11.222.333/0001-81  Inscr.Est.:123456");
    EXPECT_EQ(parametro("Empresa3"), "RUA UM, CENTRO, SAO PAULO-SP");
    EXPECT_EQ(parametro("Empresa4"), "13000000 Fone: 1930000000, Fax: 1930000001");
    EXPECT_TRUE(parametro("Data").startsWith(QStringLiteral("SAO PAULO, "))) << parametro("Data").toStdString();
    // Faltam returns the texts it did not find in the print. 118,00 is the order's total, 4 × 13 +
    // 2 × 33.
    EXPECT_EQ(rave.Faltam({"701", "MERCADO AZUL", "FEIJAO VOVO", "ARROZ TIO", "213-VENDA TELE",
                           "LIGAR ANTES DE ENTREGAR", "RCA SESSENTA", "118,00"}),
              QStringList{});
    EXPECT_TRUE(f->tbImprimir->isEnabled());
}

TEST_F(GravacaoApoio, AChangedApprovedOrderOfAProspectMovesHimToArea2)
{
    // Starts from order 900 approved, with its ten bundles served and 100 units reserved, for a
    // customer with area and group 1/1.
    prospectComPedidoAprovado();
    f->tbAlterarClick();
    ASSERT_EQ(f->QueryPV.State(), dsEdit);
    situacao("AA");
    // Six bundles instead of ten: served from the order's own reservation.
    f->QueryPVI.Edit();
    f->QueryPVI.FieldByName(QStringLiteral("pviqtde"))->SetAsInteger(6);
    f->QueryPVI.Post();
    f->RecalculaTotais();
    const QStringList mensagens = grava();
    ASSERT_EQ(f->QueryPV.State(), dsBrowse) << mensagens.join(u'/').toStdString();
    // A change of an approved order of the prospect moves him and the order to area and group 2/2,
    // with sale type 'A'.
    EXPECT_EQ(valor("select cli_av_codigo || '/' || cli_cg_codigo from cli where cliparcod = 50"), "2/2");
    EXPECT_EQ(valor("select concat_ws('/', pv_av_codigo, pv_cg_codigo, pv_tipo_venda) from pv where pvcod = 900"),
              "2/2/A");
    // The reservation follows the change, by the difference.
    EXPECT_EQ(valor("select trim_scale(pviqtde) || '/' || trim_scale(pviqtdeate) from pvi where pvipvcod = 900"),
              "6/6");
    EXPECT_EQ(reservado(2), "60");
    // A change writes no visit.
    EXPECT_EQ(valor("select count(*) from visitas"), "0");
}

TEST_F(GravacaoApoio, AnOrderInSeparationStaysThereOrIsRefusedInTheScreensWords)
{
    // Order 900 in separation, its ten bundles served, changed to six: saved
    // accepted and approved it stays in separation with its new line; saved
    // in any other status it is refused in the screen's own words (never
    // the status table's) and nothing is written.
    const struct Caso {
        const char *situacao;
        const char *recusa;   // "" saved
        const char *gravado;  // status/ordered/served, beans reserved
    } casos[] = {
        {"AA", "", "MP/6/6 60"},
        {"CA", "Este pedido não mais está disponível para alteração.", "MP/10/10 100"},
        {"AP", "Este pedido não mais está disponível para alteração.", "MP/10/10 100"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.situacao);
        tdb.exec("delete from pvs; delete from pvi; delete from pv");
        pedidoGravado("MP");
        // Marks all ten bundles as served and loaded, sets beans' stock to 100, and lets
        // f_tratar_reserva recompute company 10's reservation before the form reads the order.
        tdb.exec("update pvi set pviqtdeate = 10, pviqtdeatecar = 10 where pvipvcod = 900; "
                 "select teste_estoque(estempparcod, estprocod, 'estqtde', 100) from est where estprocod = 2; "
                 "select f_tratar_reserva(10)");
        reabrePedido(900);
        f->tbAlterarClick();
        ASSERT_EQ(f->QueryPV.State(), dsEdit);
        situacao(c.situacao);
        f->QueryPVI.Edit();
        f->QueryPVI.FieldByName(QStringLiteral("pviqtde"))->SetAsInteger(6);
        f->QueryPVI.Post();
        f->RecalculaTotais();
        const QStringList mensagens = grava();
        // A saved case only has to end in browse state. A refused case must show exactly the one
        // refusal.
        if (QLatin1String(c.recusa).isEmpty())
            EXPECT_EQ(f->QueryPV.State(), dsBrowse) << mensagens.join(u'/').toStdString();
        else
            EXPECT_EQ(mensagens, QStringList{QString::fromUtf8(c.recusa)});
        // In every case the stored line and the reservation are compared as one string, so a
        // refusal must also leave 10/10 and 100.
        EXPECT_EQ(valor("select pvsta || '/' || trim_scale(pviqtde) || '/' || trim_scale(pviqtdeate) from pv join pvi "
                        "on pvipvcod = pvcod where pvcod = 900")
                      + QLatin1Char(' ') + reservado(2),
                  QString::fromLatin1(c.gravado));
        // A refused case stays in edit state and is cancelled, so the next pass can reload the
        // order.
        if (f->QueryPV.State() != dsBrowse)
            f->QueryPV.Cancel();
    }
}

// The plan of the order is not the customer's maximum plan: the attendant
// is asked with nothing locked and no transaction open, though the save
// writes the prospect's row (moved to area 2) before it checks the order.
// "Não" leaves everything as typed; "Sim" saves.
TEST_F(GravacaoApoio, ThePlanQuestionWaitsWithTheCustomersRowFree)
{
    prospectComPedidoAprovado();
    // The customer's maximum plan becomes 1 while the order keeps plan 2, and the question is
    // turned on.
    tdb.exec("update conf set conf_emi_msg_pp_dife = 'S'; update cli set cli_plano_pagamento = 1 where cliparcod = 50");
    f->tbAlterarClick();
    ASSERT_EQ(f->QueryPV.State(), dsEdit);
    situacao("AA");
    const struct {
        const char *resposta;
        bool gravado;
    } casos[] = {{"&Não", false}, {"&Sim", true}};
    // After "Não" the form is still in edit state, so the second pass saves again without calling
    // tbAlterarClick().
    for (const auto &c : casos) {
        SCOPED_TRACE(c.resposta);
        // The flags start at the values that fail the checks, so they pass only if the callback
        // ran.
        bool livre = false, emTransacao = true;
        kv::ModalScript script;
        // Runs on the first dialog: it probes the customer's and the partner's rows and whether a
        // transaction is open, then presses the answer of the case.
        script.call([&](QDialog &d) {
            livre = kv::test::locksFreeNow(tdb, QStringLiteral("select 1 from cli where cliparcod = 50 for update "
                                                               "nowait; select 1 from par where parcod = 50 for "
                                                               "update nowait"));
            emTransacao = db.InTransaction();
            kv::ModalAnswer::press(QString::fromUtf8(c.resposta)).apply(d);
        });
        // Four more answers for any messages after the question.
        for (int i = 0; i < 4; ++i)
            script.result(1);
        f->tbGravarClick();
        ASSERT_GE(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text.section(u'\n', 1),
                  "Esse plano de pagamento não é o plano de pagamento máximo deste cliente. Deseja gravar este "
                  "pedido mesmo assim ?");
        EXPECT_TRUE(livre) << "the question waited with the customer's row locked";
        EXPECT_FALSE(emTransacao);
        // "Não" leaves the customer at 1/1 and the order without an area. "Sim" stores both, with
        // area 2.
        EXPECT_EQ(valor("select cli_av_codigo || '/' || cli_cg_codigo from cli where cliparcod = 50"),
                  c.gravado ? "2/2" : "1/1");
        EXPECT_EQ(valor("select pvsta || '/' || coalesce(pv_av_codigo::text, '-') from pv where pvcod = 900"),
                  c.gravado ? "AA/2" : "AA/-");
        EXPECT_EQ(f->QueryPV.State(), c.gravado ? dsBrowse : dsEdit);
    }
}
