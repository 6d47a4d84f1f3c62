/*
 * Drives the goods and service correction-letter screens against a seeded test database. The tests
 * call IniciaCarta and MostraNota directly, type into the controls and the item dataset, and save
 * through tbGravar while ModalScript answers the dialogs. They then check both the database and
 * the controls. The fixture's destructor deletes the global form instances and resets the session
 * globals and the print hook, so each test starts without an open form.
 */
#include "dfe/nfe/correction/TFormNFCCe.h"

#include "core/GanchosImpressao.h"
#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Partner 7 is a customer with its own delivery address, and partner 8 is not. Invoice 10 holds
// product 5 in two packagings plus product 6. Service note 21 has status 'EX', which the service
// test expects never to be shown.
struct TelaCartaCorrecao : ::testing::Test, kv::test::BancoDeTela {
    TelaCartaCorrecao()
    {
        tdb.exec("insert into par (parcod, pardes, parfan, parrua, parcnpjcpf) values "
                 "(3, 'Operador', 'Operador', null, null), (7, 'Cliente', 'Cli', 'Rua P', '11222333000181'), "
                 "(8, 'Outro', 'Out', 'Rua Q', null)");
        tdb.exec("insert into cli (cliparcod, cliruaent, clibaient) values (7, 'Rua A', 'Centro')");
        tdb.exec("insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfsta, opnfesp) values (1, 1, 'VENDA', 'VE', 'S', 'N', 'NF')");
        tdb.exec("insert into cfop (cfopcod, cfopdes) values (5102, 'VENDA'), (5405, 'VENDA ST')");
        tdb.exec("insert into cst (cstid, cstcod, csttributacao) values (1, '10', 'TRIBUTADA COM ST')");
        tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nftipofrete, nfobs, nfopnfcod, "
                 "nftipoemissao, nfdtemi, nfdtsai) values "
                 "(10, 1, 7, 100, '1', 'C', 'obs', 1, 'P', '2026-12-01', '2026-12-02'), "
                 "(11, 1, 8, 101, '1', 'F', '', 1, 'P', '2026-12-01', '2026-12-01')");
        tdb.exec("insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nficfopcod, nficstcod) values "
                 "(10, 5, 1, 5102, '00'), (10, 5, 2, 5102, '00'), (10, 6, 1, 5102, '00'), (11, 5, 1, 5102, '00')");
        tdb.exec("insert into serv (servcod, servempparcod, servcliparcod, servsta, servopnfcod, servnfnum, servobs) "
                 "values (20, 1, 8, 'FT', 1, 300, 'antes'), (21, 1, 8, 'EX', 1, 301, '')");
        tdb.exec("insert into servi (serviservempparcod, serviservcod, serviproservcod, servicfopcod) "
                 "values (1, 20, 9, 5933)");
        CodigoEmpresa = 1;
        CodigoUsuario = 3;
    }
    ~TelaCartaCorrecao() override
    {
        delete FormNFCCe;
        delete FormNFCCeServ;
        kv::ExecutaRelatorioJasperHook = nullptr;
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    // Stores the form in the global FormNFCCe so that the destructor deletes it.
    static TFormNFCCe *Abre()
    {
        FormNFCCe = new TFormNFCCe();
        kv::test::showActive(FormNFCCe);
        return FormNFCCe;
    }
    // Confirms the save and reads the messages that follow.
    static QStringList Grava(TFormCartaCorrecao *f, const std::vector<const char *> &respostas)
    {
        kv::ModalScript script;
        script.press("&Sim");
        for (const char *r : respostas)
            script.press(r);
        f->tbGravar->Click();
        QStringList textos;
        for (const auto &m : script.shown())
            textos << m.text.section('\n', 1);
        return textos;
    }
    // linha is 1-based. The value is posted only to the screen's item dataset; nothing reaches nfi
    // until the letter is saved.
    static void NovoCfopNaLinha(TFormCartaCorrecao *f, int linha, int cfop)
    {
        f->QueryItens.First();
        for (int i = 1; i < linha; ++i)
            f->QueryItens.Next();
        f->QueryItens.Edit();
        f->QueryItens.FieldByName("cfop_novo")->SetAsInteger(cfop);
        f->QueryItens.Post();
    }
};

TEST_F(TelaCartaCorrecao, GoodsLetterIsSavedAndTheNextOneStartsFromIt)
{
    TFormNFCCe *f = Abre();
    // With no note shown, saving is disabled.
    EXPECT_FALSE(f->tbGravar->Enabled());
    f->IniciaCarta(10);
    ASSERT_TRUE(f->Editando());
    EXPECT_FALSE(f->tbNovo->Enabled());
    EXPECT_FALSE(f->tbBuscar->Enabled());
    EXPECT_TRUE(f->tbGravar->Enabled());
    EXPECT_TRUE(f->tbImprimir->Enabled());
    // A customer's delivery address is the current one, not the partner's.
    EXPECT_EQ(f->EditEnderecoAtual->Text(), "Rua A");
    EXPECT_EQ(f->EditBairroAtual->Text(), "Centro");
    EXPECT_EQ(f->EditRazaoAtual->Text(), "Cliente");
    EXPECT_EQ(f->EditCNPJ->Text(), "11222333000181");
    EXPECT_EQ(f->EditOpDes->Text(), "VENDA - N");
    EXPECT_EQ(f->ComboFreteAtual->Text(), "CIF");
    EXPECT_EQ(f->ComboFreteNovo->Text(), "");
    EXPECT_FALSE(f->EditEnderecoNovo->ReadOnly());

    f->EditEnderecoNovo->SetText("Rua B");
    // Index 2 of the blank, CIF, FOB list is FOB, which is saved as "F".
    f->ComboFreteNovo->SetItemIndex(2);
    NovoCfopNaLinha(f, 2, 5405);  // the product's second packaging
    EXPECT_EQ(Grava(f, {"&OK"}), QStringList({"Tem certeza que deseja salvar essa carta de correção?",
                                              "Carta de Correção salva com sucesso."}));
    EXPECT_FALSE(f->Editando());
    EXPECT_TRUE(f->tbNovo->Enabled());
    // The customer's delivery address changes, while the partner's own street stays "Rua P".
    EXPECT_EQ(noBanco("select cliruaent || '/' || (select parrua from par where parcod = 7) from cli where cliparcod = 7"),
              "Rua B/Rua P");
    EXPECT_EQ(noBanco("select string_agg(nficfopcod::text, ',' order by nfiuvecod) from nfi where nfinfcod = 10 and nfiprocod = 5"),
              "5102,5405");
    // Only the three changed kinds are recorded.
    EXPECT_EQ(noBanco("select string_agg(nfcceiitem || '=' || nfcceivaloratual, ',' order by nfcceiseq) from nfccei"),
              "ENDERECO_DESTINATARIO=Rua B,TIPO_FRETE=F,CFOP=5405");

    // The second letter shows the first one's corrections as new values over
    // the values from before it; the item correction lands on the row it
    // corrected, the product's other packaging keeps none.
    f->IniciaCarta(10);
    EXPECT_EQ(f->EditEnderecoAtual->Text(), "Rua A");
    EXPECT_EQ(f->EditEnderecoNovo->Text(), "Rua B");
    EXPECT_EQ(f->ComboFreteAtual->Text(), "CIF");
    EXPECT_EQ(f->ComboFreteNovo->Text(), "FOB");
    f->QueryItens.First();
    EXPECT_EQ(f->QueryItens.FieldByName("cfop_novo")->AsInteger(), 0);
    f->QueryItens.Next();
    EXPECT_EQ(f->QueryItens.FieldByName("nfiuvecod")->AsInteger(), 2);
    EXPECT_EQ(f->QueryItens.FieldByName("cfop_novo")->AsInteger(), 5405);
    EXPECT_EQ(f->QueryItens.FieldByName("cfop_atual")->AsInteger(), 5102);
    EXPECT_EQ(f->EditCFOPDes->Text(), "VENDA ST");

    // Esc asks before dropping the letter.
    {
        kv::ModalScript script;
        script.press("&Sim");
        // Esc with the confirmation answered "&Sim" drops the letter and leaves edit mode.
        kv::test::key(Qt::Key_Escape, Qt::NoModifier, {}, f);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text.section('\n', 1), "Deseja realmente desistir da operação?");
    }
    EXPECT_FALSE(f->Editando());

    // Another invoice's letter starts with every new value empty.
    f->IniciaCarta(11);
    EXPECT_EQ(f->EditEnderecoAtual->Text(), "Rua Q");
    EXPECT_EQ(f->EditEnderecoNovo->Text(), "");
    EXPECT_EQ(f->ComboFreteNovo->Text(), "");
    EXPECT_EQ(f->QueryItens.FieldByName("cfop_novo")->AsInteger(), 0);
}

// Emission is on the first day. An exit three days later passes silently. Five days later asks
// whether to continue, and eleven days asks about the ten-day limit. Answering "&Não" stops the
// save and keeps editing; "&Sim" saves. Each round clears the letters, discards any pending edit
// and reloads the note.
TEST_F(TelaCartaCorrecao, ExitDateQuestionsAndMissingOperationKeepTheLetterOpen)
{
    const struct {
        const char *saida;
        const char *pergunta;  // nullptr: none
        const char *resposta;
        bool gravou;
    } casos[] = {
        {"2026-12-04", nullptr, nullptr, true},
        {"2026-12-06", "A data de saída pode estar errada. Ela supera em três dias a data de emissão. Deseja continuar?",
         "&Não", false},
        {"2026-12-12", "A data de saída não pode exceder em mais de dez dias a data de emissão! Deseja lançar mesmo assim?",
         "&Não", false},
        {"2026-12-12", "A data de saída não pode exceder em mais de dez dias a data de emissão! Deseja lançar mesmo assim?",
         "&Sim", true},
    };
    TFormNFCCe *f = Abre();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.saida);
        tdb.exec(QStringLiteral("delete from nfccei; delete from nfcce; update nf set nfdtsai = '%1' where nfcod = 10")
                     .arg(c.saida));
        if (f->Editando())
            f->QueryNota.Cancel();
        f->MostraNota(0);
        f->IniciaCarta(10);
        std::vector<const char *> respostas;
        if (c.resposta)
            respostas.push_back(c.resposta);
        if (c.gravou)
            respostas.push_back("&OK");
        const QStringList textos = Grava(f, respostas);
        if (c.pergunta) {
            // The date question comes right after the confirmation, at index 1.
            EXPECT_EQ(textos.value(1), QString::fromUtf8(c.pergunta));
        }
        EXPECT_EQ(f->Editando(), !c.gravou);
        EXPECT_EQ(noBanco("select count(*) from nfcce"), c.gravou ? "1" : "0");
    }

    // Discards the letter still open from the last refused round before reloading.
    f->QueryNota.Cancel();
    tdb.exec("update nf set nfopnfcod = null where nfcod = 10");
    f->MostraNota(0);
    f->IniciaCarta(10);
    // A note without an operation refuses the save, and the letter stays open.
    EXPECT_EQ(Grava(f, {"&OK"}).value(1), "Informe a operação da nota fiscal.");
    EXPECT_TRUE(f->Editando());
}

TEST_F(TelaCartaCorrecao, InvoiceCancelledMeanwhileIsRefusedAndTheLetterStaysAsTyped)
{
    TFormNFCCe *f = Abre();
    f->IniciaCarta(10);
    f->EditEnderecoNovo->SetFocus();
    // Typed through the keyboard so the control's own text handling is exercised.
    kv::test::type("RUA NOVA");
    EXPECT_EQ(f->EditEnderecoNovo->Text(), "RUA NOVA");

    // Another workstation cancels the invoice before this one saves.
    tdb.exec("update nf set nfsta = 'EX' where nfcod = 10");
    EXPECT_EQ(Grava(f, {"&OK"}),
              QStringList({"Tem certeza que deseja salvar essa carta de correção?",
                           "A nota 100 foi cancelada ou excluída por outra estação; a carta de correção não foi "
                           "gravada."}));
    EXPECT_EQ(noBanco("select count(*) from nfcce"), "0");
    EXPECT_EQ(noBanco("select cliruaent from cli where cliparcod = 7"), "Rua A");
    // The letter is still open, as typed, and can be saved once the cause
    // is gone.
    EXPECT_TRUE(f->Editando());
    EXPECT_TRUE(f->tbGravar->Enabled());
    EXPECT_FALSE(f->EditEnderecoNovo->ReadOnly());
    EXPECT_EQ(f->EditEnderecoNovo->Text(), "RUA NOVA");

    // Once the status is cleared the same open letter saves, numbered 1 and carrying the typed
    // address.
    tdb.exec("update nf set nfsta = null where nfcod = 10");
    EXPECT_EQ(Grava(f, {"&OK"}).value(1), "Carta de Correção salva com sucesso.");
    EXPECT_EQ(noBanco("select nfcceseq || ':' || (select cliruaent from cli where cliparcod = 7) from nfcce"),
              "1:RUA NOVA");
}

TEST_F(TelaCartaCorrecao, ServiceLetterKeysTheNoteAndPrintsThroughTheRunner)
{
    FormNFCCeServ = new TFormNFCCeServ();
    kv::test::showActive(FormNFCCeServ);
    TFormNFCCeServ *f = FormNFCCeServ;
    EXPECT_TRUE(f->Caption().startsWith("Carta de Correção Eletrônica  de Nota de Serviço - NFCCe - ")) << f->Caption().toStdString();
    // The service screen builds no CST controls.
    EXPECT_EQ(f->DBEditCSTNovo, nullptr);

    // The voided note leaves no note shown, so printing stays disabled.
    f->MostraNota(21);  // voided notes are never shown
    EXPECT_EQ(f->NotaAtual(), 0);
    EXPECT_FALSE(f->tbImprimir->Enabled());

    f->IniciaCarta(20);
    // Partner 8 has no customer row, so the current address is the partner's street.
    EXPECT_EQ(f->EditEnderecoAtual->Text(), "Rua Q");  // not a customer: the partner's own address
    EXPECT_EQ(f->MemoObsAtual->Text(), "antes");
    f->MemoObsNova->SetText("depois");
    NovoCfopNaLinha(f, 1, 6933);
    Grava(f, {"&OK"});
    EXPECT_EQ(noBanco("select nfcceservcod || '/' || coalesce(nfccenfcod::text, 'null') || '/' || nfcceseq from nfcce"),
              "20/null/1");
    // OBS targets serv with the note code 20, and CFOP targets servi with product 9.
    EXPECT_EQ(noBanco("select string_agg(nfcceiitem || ':' || nfcceiitemdes || ':' || nfcceiitemcod, ',' "
                      "order by nfcceiseq) from nfccei"),
              "OBS:serv:20,CFOP:servi:9");
    EXPECT_EQ(noBanco("select servobs || '/' || (select servicfopcod from servi where serviservcod = 20) "
                      "from serv where servcod = 20"),
              "depois/6933");

    // Without a report runner the print says so; the letter stays.
    {
        kv::ModalScript script;
        script.press("&OK");
        f->tbImprimir->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        // Without a report hook, printing shows the unavailable-routine message instead of failing
        // the screen.
        EXPECT_EQ(script.shown()[0].text.section('\n', 1), kv::RotinaIndisponivel("ExecutaRelatorioJasper"));
    }
    QStringList chamadas;
    kv::ExecutaRelatorioJasperHook = [&](const QString &r, const QString &p, const QString &fmt, const QString &fl) {
        chamadas << r + "|" + p + "|" + fmt + "|" + fl;
    };
    f->tbImprimir->Click();
    // Service letters use their own report name, with company, operator name and note code as
    // parameters.
    EXPECT_EQ(chamadas, QStringList({"th_carta_correcao_nfcce_serv| P_EMP=1 P_USU=Operador P_NFCOD=20|VIS|N"}));
    EXPECT_EQ(noBanco("select count(*) from nfcce"), "1");
}

} // namespace
