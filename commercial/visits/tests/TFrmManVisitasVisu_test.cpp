// The visit viewer: the seller's mode answers only unread comments, an
// answer takes a newer key and comes first, the author alone deletes a
// comment, the visit's required fields, the visit deleted with its comments
// in one transaction, and two workstations answering one comment at once.

#include "commercial/visits/RotinasVisita.h"
#include "commercial/visits/TFrmManVisitasVisu.h"

#include "commercial/visits/tests/ApoioVisitas.h"
#include "core/GanchosVisitas.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/LockWait.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Seeds two comments on visit 3 and sets the comment sequence to 20, so the next key handed out is
// 21, the key the expectations below rely on.
struct VisualizacaoVisita : ::testing::Test, kv::test::BancoVisitas {
    VisualizacaoVisita()
    {
        // Visit 3: an unread comment of the supervisor (employee 10) and an
        // answered one of ana (employee 9).
        tdb.exec(R"(insert into visita_comentario (vc_id, vc_visitas_cod, vc_c_lido, vc_c_usuparcod, vc_c_data,
                      vc_comentario, vc_r_lida, vc_r_usuparcod, vc_r_data, vc_resposta) values
                      (5, 3, 'N', 10, '2026-03-05 10:00', 'ver o preco', 'N', null, null, null),
                      (7, 3, 'S', 9, '2026-03-06 10:00', 'e o prazo?', 'N', 10, '2026-03-07 10:00', '30 dias');
                    select setval('seq_visita_comentario', 20);)");
    }
    // Mode is set before Abre loads visit. OnShow is called by hand because no window is shown, so
    // the viewer is in the state a shown screen would be. The caller owns the viewer.
    std::unique_ptr<TFrmManVisitasVisu> abre(QChar modo, int visita = 3)
    {
        auto v = std::make_unique<TFrmManVisitasVisu>();
        v->Modo = modo;
        v->Abre(visita);
        v->OnShow(v.get());
        return v;
    }
    // One line per comment in key order. concat_ws skips nulls, so the unanswered comment 5 reads
    // "5 3 N", with no responder and no answer.
    QString comentarios() const
    {
        return noBanco("select string_agg(concat_ws(' ', vc_id, vc_visitas_cod, vc_c_lido, vc_r_usuparcod, "
                       "vc_resposta), '; ' order by vc_id) from visita_comentario");
    }
};

// Mode 'V' hides the visit's change and delete buttons and turns the comment button into
// "Responder".
TEST_F(VisualizacaoVisita, SellerModeAnswersOnlyUnreadCommentsAndTheAnswerComesFirst)
{
    auto v = abre(QLatin1Char('V'));
    EXPECT_FALSE(v->tbAlterar->isVisibleTo(v.get()));
    EXPECT_FALSE(v->tbExcluir->isVisibleTo(v.get()));
    EXPECT_EQ(v->sbIncluirComentario->Caption(), "Responder");
    // Newest first: the answered comment 7, where "Responder" is off.
    EXPECT_EQ(v->MemoComentario->Text(), "e o prazo?");
    EXPECT_EQ(v->LabelDeResposta->Caption(), "De: BRUNO VENDEDOR");
    // Comment 7 already has an answer, so it cannot be answered again.
    EXPECT_FALSE(v->sbIncluirComentario->isEnabled());
    // ana wrote comment 7: she may delete it, not the supervisor's 5.
    EXPECT_TRUE(v->sbExcluirComentario->isEnabled());
    // Moving on reaches the older comment 5. Its author is employee 10, not ana, so deleting is
    // off; it is unread, so answering is on.
    v->sbProximo->OnClick(nullptr);
    EXPECT_EQ(v->MemoComentario->Text(), "ver o preco");
    EXPECT_FALSE(v->sbExcluirComentario->isEnabled());
    ASSERT_TRUE(v->sbIncluirComentario->isEnabled());

    // While an answer is being written, only the answer memo takes text; the comment itself stays
    // read-only.
    v->sbIncluirComentarioClick();
    EXPECT_FALSE(v->MemoResposta->isReadOnly());
    EXPECT_TRUE(v->MemoComentario->isReadOnly());
    v->MemoResposta->SetText(QStringLiteral("ja enviei"));
    v->sbGravarClick();
    // No row 5 is left: the answered comment is row 21, the sequence's next value, marked read and
    // answered by ana (9). The newer key is why it comes first after reopening.
    EXPECT_EQ(comentarios(), "7 3 S 10 30 dias; 21 3 S 9 ja enviei");
    // Reopened, the answered comment is the first row.
    v->sbPrimeiro->OnClick(nullptr);
    EXPECT_EQ(v->QComentario.FieldByName(QStringLiteral("vc_id"))->AsInteger(), 21);
    EXPECT_FALSE(v->sbIncluirComentario->isEnabled());

    // A visit without comments: nothing to answer.
    auto vazia = abre(QLatin1Char('V'), 1);
    EXPECT_FALSE(vazia->sbIncluirComentario->isEnabled());
    EXPECT_EQ(vazia->StatusBar1->Panels(2)->Text(), "PESO TOTAL: 0");
}

// Supervisor mode 'G' shows the visit's order and adds new comments rather than answers.
TEST_F(VisualizacaoVisita, SupervisorWritesACommentAndChangesTheVisit)
{
    tdb.exec("update pv set pvobs = 'ENTREGAR PELA MANHA' where pvcod = 500 and pvempparcod = 1");
    // The order taken at the visit, of the current company; a visit without
    // one shows an empty order.
    auto comPedido = abre(QLatin1Char('G'), 1);
    // Order 500 of company 1 belongs to visit 1, so its code and observation fill the order
    // fields; visit 3 has none and shows them empty.
    EXPECT_EQ(comPedido->LabelCodigoPedido->Caption(), " Código => 500");
    EXPECT_EQ(comPedido->MemoObsNota->Text(), "ENTREGAR PELA MANHA");
    auto v = abre(QLatin1Char('G'));
    EXPECT_TRUE(v->LabelCodigoPedido->Caption().isEmpty());
    EXPECT_TRUE(v->MemoObsNota->Text().isEmpty());
    EXPECT_EQ(v->StatusBar1->Panels(2)->Text(), "PESO TOTAL: 0");
    EXPECT_EQ(v->sbIncluirComentario->Caption(), "Incluir");
    v->sbIncluirComentarioClick();
    v->MemoComentario->SetText(QStringLiteral("cobrar retorno"));
    v->sbGravarClick();
    // The new comment is stored unread, with both read flags 'N', author 9 and a date; "t" is
    // PostgreSQL's text for true.
    EXPECT_EQ(noBanco("select concat_ws(' ', vc_id, vc_c_lido, vc_c_usuparcod, vc_r_lida, vc_comentario, "
                      "vc_c_data is not null) from visita_comentario where vc_id = 21"),
              "21 N 9 N cobrar retorno t");

    // The visit was scheduled without an attendance kind: the save names it.
    v->tbAlterarClick();
    ASSERT_TRUE(v->EditandoVisita());
    EXPECT_TRUE(v->ComboAtend->isEnabled());
    {
        // result(1) answers the refusal message, and the single message names visitas_atend from
        // its second line on. The viewer stays in editing, so nothing was saved.
        kv::ModalScript script;
        script.result(1);
        v->tbGravarClick();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text.section(QLatin1Char('\n'), 1),
                  "É obrigatório o preenchimento do campo \"visitas_atend\"");
    }
    EXPECT_TRUE(v->EditandoVisita());
    // A change of the date only keeps the nature 'I'.
    v->ComboAtend->SetItemIndex(0);
    v->DtAgendamento->SetDateTime(QDateTime(QDate(2026, 4, 20), QTime(15, 0)));
    v->tbGravarClick();
    EXPECT_FALSE(v->EditandoVisita());
    EXPECT_EQ(noBanco("select concat_ws(' ', to_char(visitas_data_agendamento, 'YYYY-MM-DD HH24:MI'), visitas_tipo, "
                      "visitas_atend, visitas_nat) from visitas where visitas_cod = 3"),
              "2026-04-20 15:00 N A I");
}

// The supervisor changes the date of a visit the attendance realised on
// another workstation meanwhile: the attendance's kind and type stay. A visit
// deleted meanwhile is told, nothing is written and the change stays on the
// screen.
TEST_F(VisualizacaoVisita, ASupervisorsChangeKeepsWhatAnotherWorkstationWroteSinceTheLoad)
{
    tdb.exec("update visitas set visitas_atend = 'A' where visitas_cod = 3");
    auto v = abre(QLatin1Char('G'));
    // This write goes through the test's own connection after the viewer loaded, as another
    // workstation would. The expected "R P I" shows the viewer's save changed the date alone and
    // kept that kind and type.
    tdb.exec("update visitas set visitas_atend = 'P', visitas_tipo = 'R', visitas_data_realizacao = now() "
             "where visitas_cod = 3");
    v->tbAlterarClick();
    v->DtAgendamento->SetDateTime(QDateTime(QDate(2026, 4, 20), QTime(15, 0)));
    v->tbGravarClick();
    EXPECT_FALSE(v->EditandoVisita());
    EXPECT_EQ(noBanco("select concat_ws(' ', to_char(visitas_data_agendamento, 'YYYY-MM-DD HH24:MI'), visitas_tipo, "
                      "visitas_atend, visitas_nat) from visitas where visitas_cod = 3"),
              "2026-04-20 15:00 R P I");

    // With the row gone, the next save shows kVisitaExcluidaPorOutro and stays in editing with the
    // typed date. The zero count shows the save did not insert the visit again.
    tdb.exec("delete from visita_comentario; delete from visitas where visitas_cod = 3");
    v->tbAlterarClick();
    v->DtAgendamento->SetDateTime(QDateTime(QDate(2026, 5, 2), QTime(9, 0)));
    kv::ModalScript script;
    script.result(1);
    v->tbGravarClick();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text.section(QLatin1Char('\n'), 1), QString::fromUtf8(kv::kVisitaExcluidaPorOutro));
    EXPECT_TRUE(v->EditandoVisita());
    EXPECT_EQ(v->DtAgendamento->DateTime(), QDateTime(QDate(2026, 5, 2), QTime(9, 0)));
    EXPECT_EQ(noBanco("select count(*) from visitas where visitas_cod = 3"), "0");
}

TEST_F(VisualizacaoVisita, DeletingTheVisitDeletesItsCommentsInOneTransaction)
{
    // The trigger makes every delete on visitas fail, so the comments' delete must be undone with
    // it.
    tdb.exec(R"(create function recusa() returns trigger language plpgsql as $$
                begin raise exception 'recusada'; end $$;
                create trigger recusa before delete on visitas for each row execute function recusa())");
    auto v = abre(QLatin1Char('G'));
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim"));
        v->tbExcluirClick();
        // Only the "&Sim" question is shown, yet both comments and the visit remain: the comments'
        // delete was rolled back with the failed visit delete.
        EXPECT_EQ(script.shown().size(), 1u);  // the question only: the failure is not shown
    }
    EXPECT_EQ(noBanco("select count(*) from visita_comentario"), "2");
    EXPECT_EQ(noBanco("select count(*) from visitas where visitas_cod = 3"), "1");
    // With the trigger dropped, the same delete removes the visit and both its comments.
    tdb.exec("drop trigger recusa on visitas");
    kv::ModalScript script;
    script.press(QStringLiteral("&Sim"));
    v->tbExcluirClick();
    EXPECT_EQ(noBanco("select count(*) from visita_comentario"), "0");
    EXPECT_EQ(noBanco("select count(*) from visitas where visitas_cod = 3"), "0");
}

TEST_F(VisualizacaoVisita, TwoWorkstationsAnsweringOneCommentOnlyTheFirstIsKept)
{
    // Workstation B answers comment 5 inside an open transaction; vuzov is pointed at B for that
    // call and then back at db. B's answer takes key 21 and holds its lock until B commits.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    vuzov = &estacaoB;
    EXPECT_EQ(kv::RespondeComentario(5, 10, QStringLiteral("de B")), 21);
    vuzov = &db;
    // A's answer below blocks on B's lock. The thread waits until it sees that waiter, then
    // commits B, so A must find the comment already answered; without the thread, A would wait
    // forever.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    try {
        kv::RespondeComentario(5, 9, QStringLiteral("de A"));
        ADD_FAILURE() << "the second answer was taken";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Este comentário já foi respondido.");
    }
    terminaB.join();
    // Only B's answer, by employee 10, is kept.
    EXPECT_EQ(comentarios(), "7 3 S 10 30 dias; 21 3 S 10 de B");
}

TEST_F(VisualizacaoVisita, TheCustomerFileShowsSalesCreditTitlesAndPastVisits)
{
    // One open ('LA') and one paid ('PG') document for customer 31; the extract must list only the
    // open one.
    tdb.exec("insert into tc (tccod, tcdes, tctdoc) values (1, 'BOLETO', 'BOL');"
             "insert into doc (doccod, docempparcod, docdevparcod, doctipo, docsta, docdvenc, docdlan, docv, doctccod) "
             "values (1, 1, 31, 'CRC', 'LA', '2026-01-10', '2025-12-10', 100, 1), "
             "(2, 1, 31, 'CRC', 'PG', '2026-01-10', '2025-12-10', 50, 1)");
    auto v = abre(QLatin1Char('G'));
    // The customer code is shown padded to eight digits.
    EXPECT_EQ(v->LabelCodigoCliente->Caption(), " Código => 00000031");
    EXPECT_EQ(v->EditRazao->Text(), "BETA ATIVO");
    EXPECT_EQ(v->EditCidade->Text(), "RIBEIRAO");
    // The cancelled invoice stays out of the sales.
    EXPECT_EQ(v->EditAcumulado->Text(), "200,00");
    EXPECT_FALSE(v->EditDisponivel->Text().isEmpty());
    // Realised visits only, newest first, with the text of the current one.
    EXPECT_EQ(v->QueryVisitaCli.RecordCount(), 2);
    EXPECT_EQ(v->MemoVisitaCli->Text(), "outra empresa");
    // The open titles only, with the receivables' interest routine.
    ASSERT_TRUE(v->QueryExt.Active()) << v->LabelTitulos->Caption().toStdString();
    ASSERT_EQ(v->QueryExt.RecordCount(), 1);
    EXPECT_EQ(v->QueryExt.FieldByName(QStringLiteral("docv"))->AsDecimal().toString(2), "100.00");
    // The amount with interest is at least the document's own 100.
    EXPECT_GE(v->QueryExt.FieldByName(QStringLiteral("montante"))->AsDecimal().toDouble(), 100.0);

    // A customer without sales.
    tdb.exec("insert into visitas (visitas_cod, visitas_cliparcod, visitas_cod_vendedor) values (60, 32, 10)");
    // Customer 32 has no sales and shows zero, not a blank.
    EXPECT_EQ(abre(QLatin1Char('G'), 60)->EditAcumulado->Text(), "0,00");
}

TEST_F(VisualizacaoVisita, TheFinancialExtractArrangesItsFieldsInFourGroups)
{
    tdb.exec("insert into tc (tccod, tcdes, tctdoc) values (1, 'BOLETO', 'BOL');"
             "insert into doc (doccod, docempparcod, docdevparcod, doctipo, docsta, docdvenc, docdlan, docv, doctccod) "
             "values (1, 1, 31, 'CRC', 'LA', '2026-01-10', '2025-12-10', 100, 1);"
             "update cli set clidpcomp = '2025-01-05', clilim = 1500, clibloq = 'S', clibloqd = '2026-02-03', "
             "clibloqobs = 'cheque devolvido' where cliparcod = 31");
    auto v = abre(QLatin1Char('G'));
    // The caption of the group a control sits in, none outside a group.
    auto grupo = [&](const char *nome) {
        auto *w = v->findChild<QWidget *>(QString::fromLatin1(nome));
        if (!w)
            return QStringLiteral("<no control>");
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (auto *g = qobject_cast<QGroupBox *>(p))
                return g->title();
        return QString();
    };
    // findChild is not checked here, so the names passed must exist.
    auto texto = [&](const char *nome) { return v->findChild<TEdit *>(QString::fromLatin1(nome))->Text(); };
    const struct {
        const char *controle, *grupo;
    } casos[] = {
        {"EditPrimeiraCompra", "Dados das Compras"}, {"EditUltimaCompra", "Dados das Compras"},
        {"EditAcumulado", "Dados das Compras"},      {"EditVencido", "Dados das Compras"},
        {"EditPrazo", "Dados das Compras"},          {"EditMaiorCompra", "Dados das Compras"},
        {"EditMaiorAtraso", "Dados das Compras"},    {"EditLimite", "Limite de Crédito"},
        {"EditLimiteRegistro", "Limite de Crédito"}, {"EditLimiteVencimento", "Limite de Crédito"},
        {"EditDisponivel", "Limite de Crédito"},     {"DBGridExt", "Títulos Abertos"},
        {"EditBloqueado", "Bloqueio"},               {"EditBloqueio", "Bloqueio"},
        {"MemoBloqueio", "Bloqueio"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(grupo(c.controle), QString::fromUtf8(c.grupo)) << c.controle;
    // The values are those the fields showed before they were grouped.
    EXPECT_EQ(texto("EditPrimeiraCompra"), "05/01/2025");
    EXPECT_EQ(texto("EditAcumulado"), "200,00");
    EXPECT_FALSE(texto("EditDisponivel").isEmpty());
    EXPECT_EQ(texto("EditBloqueado"), "Sim");
    EXPECT_EQ(texto("EditBloqueio"), "03/02/2026");
    EXPECT_EQ(v->MemoBloqueio->Text(), "cheque devolvido");
    ASSERT_TRUE(v->QueryExt.Active()) << v->LabelTitulos->Caption().toStdString();
    EXPECT_EQ(v->QueryExt.RecordCount(), 1);
}

TEST_F(VisualizacaoVisita, EscDropsACommentGivesUpAChangeAfterTheQuestionOrCloses)
{
    const QString antes = comentarios();
    // Escape is sent through OnKeyDown as the keyboard would send it.
    auto esc = [](TFrmManVisitasVisu &v) {
        quint16 k = VK_ESCAPE;
        v.OnKeyDown(&v, k, TShiftState());
    };
    // A comment being written or answered is dropped without a question and
    // the current comment is shown again.
    for (const QChar modo : {QLatin1Char('G'), QLatin1Char('V')}) {
        auto v = abre(modo);
        // In seller mode the viewer moves to comment 5, because the first comment, 7, cannot be
        // answered.
        if (modo == QLatin1Char('V'))
            v->sbProximo->OnClick(nullptr);
        const QString comentario = v->MemoComentario->Text(), resposta = v->MemoResposta->Text();
        v->sbIncluirComentarioClick();
        ASSERT_FALSE(v->EstadoComentario().isNull());
        (modo == QLatin1Char('G') ? v->MemoComentario : v->MemoResposta)->SetText(QStringLiteral("descartado"));
        // This script has no answers set, so any question would show up in shown(); the check is
        // that none appears.
        kv::ModalScript nenhum;
        esc(*v);
        EXPECT_TRUE(nenhum.shown().empty());
        EXPECT_TRUE(v->EstadoComentario().isNull());
        EXPECT_EQ(v->MemoComentario->Text(), comentario);
        EXPECT_EQ(v->MemoResposta->Text(), resposta);
        EXPECT_TRUE(v->MemoComentario->isReadOnly() && v->MemoResposta->isReadOnly());
        // The viewer's query is still active, so this Escape did not close the viewer.
        EXPECT_TRUE(v->QVisita.Active()) << "the viewer closed";
    }
    EXPECT_EQ(comentarios(), antes);

    // A change of the visit: "Não" keeps it, "Sim" shows the stored visit.
    auto v = abre(QLatin1Char('G'));
    v->tbAlterarClick();
    // Index 1 is "Externa". "&Não" keeps the change on screen and the viewer in editing.
    v->ComboNat->SetItemIndex(1);
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Não"));
        esc(*v);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text.section(QLatin1Char('\n'), 1),
                  "Deseja realmente cancelar a alteração desta visita?");
    }
    EXPECT_TRUE(v->EditandoVisita());
    EXPECT_EQ(v->ComboNat->Text(), "Externa");
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim"));
        esc(*v);
    }
    // "&Sim" restores the stored "Interna" and locks the combo; the database never saw 'I' change.
    EXPECT_FALSE(v->EditandoVisita());
    EXPECT_EQ(v->ComboNat->Text(), "Interna");
    EXPECT_FALSE(v->ComboNat->isEnabled());
    EXPECT_EQ(noBanco("select visitas_nat from visitas where visitas_cod = 3"), "I");

    // From the keyboard: the first Esc drops the comment being written and
    // leaves the viewer open, the second closes it.
    kv::MostraVisitaHook = kv::ExecutaVisualizacaoVisita;
    bool aberto = false;
    kv::ModalScript script;
    script.with<TFrmManVisitasVisu>([](TFrmManVisitasVisu &d) { d.sbIncluirComentarioClick(); })
        .key(Qt::Key_Escape)
        .with<TFrmManVisitasVisu>([&](TFrmManVisitasVisu &d) { aberto = d.EstadoComentario().isNull(); })
        .key(Qt::Key_Escape);
    kv::MostraVisita(3, QLatin1Char('G'));
    kv::MostraVisitaHook = nullptr;
    EXPECT_TRUE(aberto);
    EXPECT_EQ(script.shown().size(), 1u);
}

TEST_F(VisualizacaoVisita, F1OpensTheHelp)
{
    // AjudaRegistrada records the help contexts asked for; F1 asks for context 0 and leaves the
    // viewer open.
    kv::test::AjudaRegistrada ajuda;
    auto v = abre(QLatin1Char('G'));
    quint16 k = VK_F1;
    v->OnKeyDown(v.get(), k, TShiftState());
    EXPECT_EQ(ajuda.contextos(), QList<int>({0}));
    EXPECT_TRUE(v->QVisita.Active());
}

TEST_F(VisualizacaoVisita, TheHookOpensTheViewer)
{
    // Opening visit 2 through the hook shows its code, type and text; Close ends the modal run,
    // and the hook is cleared afterwards.
    kv::MostraVisitaHook = kv::ExecutaVisualizacaoVisita;
    kv::ModalScript script;
    script.with<TFrmManVisitasVisu>([](TFrmManVisitasVisu &v) {
        EXPECT_EQ(v.EditCodigo->Text(), "2");
        EXPECT_EQ(v.ComboTipo->Text(), "Retorno");
        EXPECT_EQ(v.MemoTexto->Text(), "retorno");
        v.Close();
    });
    kv::MostraVisita(2, QLatin1Char('G'));
    kv::MostraVisitaHook = nullptr;
    EXPECT_EQ(script.shown().size(), 1u);
}

} // namespace
