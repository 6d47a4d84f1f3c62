// "Pagamento com Cheque" driven as the user drives it: the creditor's open
// payables, marks and the interest, the account's next cheque number, the
// refusals in their order, a second workstation paying a marked document,
// and a stored cheque looked up, printed on its leaf and as a copy.

#include "finance/cash/TFrmPagCheque.h"

#include "core/RotinasDesktop.h"
#include "core/SaidaImpressao.h"
#include "core/tests/ApoioMesa.h"
#include "finance/tests/ApoioCheque.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/ImpressaoRave.h"

#include <gtest/gtest.h>


namespace {

struct TelaPagCheque : ::testing::Test, kv::test::BancoCheque {
    std::unique_ptr<TFrmPagCheque> f;

    TelaPagCheque()
    {
        tdb.exec(kv::test::ImpressaoRave::SqlEmpresaComCidade(10));
        f = std::make_unique<TFrmPagCheque>();
        f->Show();
    }
    ~TelaPagCheque() override { kv::MostraEscolhaImpressora = {}; }

    // Supplier 30's documents listed whatever their due date.
    void seleciona() const
    {
        f->EditDev->SetText("30");
        f->ChkQdata->SetChecked(true);
        f->tbSelecionarClick();
    }
    // Marks the listed documents with those codes.
    void marca(std::initializer_list<int> codigos) const
    {
        for (f->QueryDoc.First(); !f->QueryDoc.Eof(); f->QueryDoc.Next())
            if (std::find(codigos.begin(), codigos.end(), f->QueryDoc.FieldByName("doccod")->AsInteger())
                != codigos.end())
                f->MarcaDocumento();
    }
    // The cheque panel filled as the user does: account 2, number, value.
    void preenche(const char *numero, const char *valor) const
    {
        f->EditCxCod->SetText("2");
        f->ValidaConta();
        f->EditNCheque->SetText(numero);
        f->EditValor->SetText(valor);
        f->ValorExit();
    }
    QString cheques() const
    {
        return noBanco("select string_agg(cheq_id || ' ' || cheq_numero || ' ' || round(cheq_valor, 2), ', ' order by "
                       "cheq_id) from cheque");
    }
};

TEST_F(TelaPagCheque, PaysTheMarkedDocumentsAndTheNextLookupProposesTheFollowingNumber)
{
    EXPECT_EQ(f->StatusBar1->Panels(1)->Text(), "00,00");
    EXPECT_FALSE(f->tbGravar->Enabled());
    seleciona();
    ASSERT_EQ(f->QueryDoc.RecordCount(), 3);
    EXPECT_TRUE(f->tbGravar->Enabled());
    EXPECT_FALSE(f->sbImprimirCheque->isEnabled());
    marca({901, 902});
    EXPECT_EQ(f->StatusBar1->Panels(1)->Text(), "150,00");

    // The account proposes the number after its last cheque, its agency,
    // its account and the company as issuer.
    f->EditCxCod->SetText("2");
    f->ValidaConta();
    EXPECT_EQ(f->EditCxDes->Text(), "BANCO CENTRAL");
    EXPECT_EQ(f->EditNCheque->Text(), "501");
    EXPECT_EQ(f->EditAg->Text(), "1234");
    EXPECT_EQ(f->EditCC->Text(), "5678-9");
    EXPECT_EQ(f->EditEmitente->Text(), "EMPRESA DEZ");
    f->EditNCheque->SetText("000457");
    f->EditNominal->SetText("FORNECEDOR TRINTA");
    f->EditValor->SetText("160,00");
    f->ValorExit();
    EXPECT_EQ(f->EditJuros->Text(), "10,00");

    EXPECT_EQ(respondendo({"&Sim", "&OK"}, [&] { f->tbGravarClick(); }),
              (QStringList{"Número de documentos a serem pagos: 2. Prosseguir o pagamento?",
                           "Pagamento efetuado com sucesso."}));
    EXPECT_EQ(cheques(), "71 457 160.00");
    EXPECT_EQ(Docs("901, 902, 903"),
              "901 AC 457 237 1234 5678-9 106.67 6.67 LAAC, 902 AC 457 237 1234 5678-9 53.33 3.33 LAAC, "
              "903 LA B3 - - - 70.00 0.00 LA");
    EXPECT_FALSE(f->QueryDoc.Active());
    EXPECT_FALSE(f->tbGravar->Enabled());
    EXPECT_TRUE(f->EditNCheque->Text().isEmpty());

    // The paid documents are no longer offered; the counter never moves
    // back to a lower number used, and the account proposes the one after
    // its last.
    seleciona();
    EXPECT_EQ(f->QueryDoc.RecordCount(), 1);
    f->EditCxCod->SetText("2");
    f->ValidaConta();
    EXPECT_EQ(f->EditNCheque->Text(), "501");
}

TEST_F(TelaPagCheque, RefusesInTheScreensOrderAndWritesNothing)
{
    const struct {
        const char *caso;
        std::function<void(TFrmPagCheque &)> muda;
        QStringList mensagens;  // a confirmation first when there are two
    } casos[] = {
        {"nothing marked", [](TFrmPagCheque &) {}, {"Selecione ao menos um documento."}},
        {"a cheque one cent short",
         [](TFrmPagCheque &t) {
             t.EditValor->SetText("149,99");
             t.ValorExit();
         },
         {"Soma total das parcelas não confere com o valor do cheque."}},
        {"no number", [](TFrmPagCheque &t) { t.EditNCheque->SetText(""); },
         {"Número de documentos a serem pagos: 2. Prosseguir o pagamento?", "Informe o número do cheque"}},
        {"an account that does not exist",
         [](TFrmPagCheque &t) {
             t.EditCxCod->SetText("99");
             t.EditNCheque->SetText("457");
             t.EditAg->SetText("1234");
             t.EditCC->SetText("5678-9");
         },
         {"Número de documentos a serem pagos: 2. Prosseguir o pagamento?", "Informe o código do banco"}},
        {"no agency", [](TFrmPagCheque &t) { t.EditAg->SetText(" "); },
         {"Número de documentos a serem pagos: 2. Prosseguir o pagamento?", "Informe a agência"}},
        {"no current account", [](TFrmPagCheque &t) { t.EditCC->SetText(""); },
         {"Número de documentos a serem pagos: 2. Prosseguir o pagamento?", "Informe a conta corrente"}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        seleciona();
        if (QLatin1String(c.caso) != QLatin1String("nothing marked"))
            marca({901, 902});
        preenche("457", "150,00");
        c.muda(*f);
        const auto grava = [&] { f->tbGravarClick(); };
        EXPECT_EQ(c.mensagens.size() == 2 ? respondendo({"&Sim", "&OK"}, grava) : respondendo({"&OK"}, grava),
                  c.mensagens);
        EXPECT_TRUE(f->tbGravar->Enabled());
    }
    EXPECT_EQ(cheques(), "");
    EXPECT_EQ(Contador(), "500");
}

TEST_F(TelaPagCheque, ClosingWithANewChequePendingAsksToSaveIt)
{
    seleciona();
    marca({903});
    preenche("457", "70,00");
    EXPECT_EQ(respondendo({"&Cancelar"}, [&] { f->Close(); }),
              QStringList{"Deseja salvar alterações antes de sair?"});
    EXPECT_TRUE(f->isVisible());
    // "Sim" saves first, then the screen closes.
    EXPECT_EQ(respondendo({"&Sim", "&Sim", "&OK"}, [&] { f->Close(); }),
              (QStringList{"Deseja salvar alterações antes de sair?",
                           "Número de documentos a serem pagos: 1. Prosseguir o pagamento?",
                           "Pagamento efetuado com sucesso."}));
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(cheques(), "71 457 70.00");
}

struct TelaPagChequeDuasEstacoes : TelaPagCheque, kv::test::SegundaEstacao {
    TelaPagChequeDuasEstacoes() : SegundaEstacao(static_cast<kv::test::BancoCaixa &>(*this)) {}
};

// Workstation B pays document 901 while this screen has it marked: the
// save here waits for B, then shows the error and stores nothing; the
// cheque stays on screen, and once 901 is unmarked it is stored once.
TEST_F(TelaPagChequeDuasEstacoes, ASecondPaymentOfOneDocumentIsRolledBackWithItsMessage)
{
    seleciona();
    marca({901, 902});
    preenche("600", "150,00");
    kv::ChequeProprio deB = Cheque("457", "100");
    emB([&] { kv::GravaPagamentoCheque(deB, 2, {Doc(901, "100")}); });
    QStringList mensagens;
    EXPECT_EQ(emAEnquantoBTermina([&] { mensagens = respondendo({"&Sim", "&OK"}, [&] { f->tbGravarClick(); }); }), "");
    EXPECT_EQ(mensagens, (QStringList{"Número de documentos a serem pagos: 2. Prosseguir o pagamento?",
                                      "Erro ao gravar o cheque.\nO documento 901 já foi pago ou baixado por outra "
                                      "estação."}));
    EXPECT_EQ(cheques(), "71 457 100.00");
    EXPECT_EQ(Contador(), "500");
    EXPECT_EQ(Docs("902"), "902 LA B2 - - - 50.00 0.00 LA");
    EXPECT_TRUE(f->tbGravar->Enabled());

    marca({901});
    f->EditValor->SetText("50,00");
    f->ValorExit();
    respondendo({"&Sim", "&OK"}, [&] { f->tbGravarClick(); });
    EXPECT_EQ(cheques(), "71 457 100.00, 72 600 50.00");
}

TEST_F(TelaPagCheque, AStoredChequeIsLoadedForPrintingOnItsLeafAndAsACopy)
{
    kv::test::MesaDeTeste mesa;
    // Nothing loaded yet.
    EXPECT_EQ(respondendo({"&OK"}, [&] { f->sbImprimirChequeClick(); }),
              QStringList{"Nenhum cheque para ser impresso!"});

    kv::ChequeProprio pago = Cheque("457", "164.56", "14.56");
    kv::GravaPagamentoCheque(pago, 2, {Doc(901, "100"), Doc(902, "50")});
    QString busca;
    f->Escolhe = [&](const QString &sql, QStringList &linha) {
        busca = sql;
        auto q = AbreConsulta(sql, QStringLiteral("45%"));
        if (q->IsEmpty())
            return false;
        linha << q->Fields()[0]->AsString();
        return true;
    };
    f->tbBuscarClick();
    EXPECT_EQ(f->QueryDoc.RecordCount(), 2);
    EXPECT_EQ(f->QueryDoc.FieldByName("check")->AsString(), "X");
    EXPECT_EQ(f->EditValor->Text(), "164,56");
    EXPECT_EQ(f->EditJuros->Text(), "14,56");
    EXPECT_EQ(f->EditCxCod->Text(), "2");
    EXPECT_EQ(f->EditCxDes->Text(), "BANCO CENTRAL");
    EXPECT_EQ(f->EditNCheque->Text(), "000457");
    EXPECT_EQ(f->EditNominal->Text(), "FORNECEDOR TRINTA");
    EXPECT_FALSE(f->tbGravar->Enabled());
    EXPECT_TRUE(f->sbImprimirCheque->isEnabled());
    EXPECT_TRUE(f->sbCopia->isEnabled());

    // To the file: the desktop's cheque.txt, opened for the user.
    kv::MostraEscolhaImpressora = [](const QString &) {
        return kv::EscolhaImpressora{true, kv::DestinoArquivo, 1};
    };
    f->sbImprimirChequeClick();
    ASSERT_EQ(mesa.abertos.size(), 1);
    EXPECT_EQ(mesa.abertos[0].toLocalFile(), mesa.NaMesa("cheque.txt"));
    const QByteArray texto = mesa.Conteudo(mesa.NaMesa("cheque.txt"));
    EXPECT_TRUE(texto.startsWith("\x0e" + QByteArray(46, ' ') + "164,56\r\n"));
    EXPECT_TRUE(texto.contains("SAO PAULO"));

    // A bank without a layout is refused and nothing is written.
    tdb.exec("update cheque set cheq_ban_id = 104");
    f->tbBuscarClick();
    QFile::remove(mesa.NaMesa("cheque.txt"));
    EXPECT_EQ(respondendo({"&OK"}, [&] { f->sbImprimirChequeClick(); }),
              QStringList{"O Layout de cheque para este banco Não está configurado!"});
    EXPECT_EQ(mesa.Conteudo(mesa.NaMesa("cheque.txt")), "<missing>");
    tdb.exec("update cheque set cheq_ban_id = 237");
    f->tbBuscarClick();

    // The copy, plain and with the logo, lists the cheque's documents.
    kv::test::ImpressaoRave impressao;
    f->EditCxDes->SetText("BANCO CENTRAL");
    for (int tipo : {0, 1}) {
        f->TipoImpressao->SetItemIndex(tipo);
        f->sbCopiaClick();
    }
    ASSERT_EQ(impressao.impressoes.size(), 2);
    EXPECT_EQ(impressao.impressoes[0].arquivo, "CopiaCheque.RAV");
    EXPECT_EQ(impressao.impressoes[1].arquivo, "CopiaChequeLogon.RAV");
    EXPECT_EQ(impressao.impressoes[0].nomes, (QStringList{"Data", "BanDes"}));
    EXPECT_EQ(impressao.impressoes[1].nomes, (QStringList{"Data", "BanDes", "imagem"}));
    EXPECT_TRUE(impressao.impressoes[0].valores[0].startsWith("SAO PAULO, "));
    EXPECT_EQ(impressao.Faltam({"Cópia de Cheque", "BANCO CENTRAL", "000457", "164,56", "14,56",
                                "FORNECEDOR TRINTA", "901", "902", "109,71", "54,85", "SAO PAULO"}),
              QStringList{});
    EXPECT_TRUE(f->sbCopia->isEnabled());
}

// Two cheques of number 457 on the account, written before documents were
// linked to their cheque, paid 901 and then 902: the copy of each lists its
// own document, as its documents' list does, never both.
TEST_F(TelaPagCheque, TheCopyListsOnlyTheDocumentsThisChequePaid)
{
    ChequeAntigo(71, "2026-03-20 10:00", "100");
    PagoAntigo(901, "2026-03-20 10:05");
    ChequeAntigo(72, "2026-03-22 10:00", "50");
    PagoAntigo(902, "2026-03-22 10:05");
    for (const auto &[cheque, documento] : {std::pair{71, "901"}, {72, "902"}}) {
        SCOPED_TRACE(cheque);
        f->Escolhe = [cheque](const QString &, QStringList &linha) {
            linha << QString::number(cheque);
            return true;
        };
        f->tbBuscarClick();
        ASSERT_TRUE(f->sbCopia->isEnabled());
        kv::test::ImpressaoRave impressao;
        f->sbCopiaClick();
        ASSERT_EQ(impressao.impressoes.size(), 1u);
        QStringList copiados;
        for (f->QCopiaCheque.First(); !f->QCopiaCheque.Eof(); f->QCopiaCheque.Next())
            copiados << f->QCopiaCheque.FieldByName("doccod")->AsString();
        EXPECT_EQ(copiados, QStringList{documento});
        EXPECT_EQ(f->QueryDoc.RecordCount(), 1);
    }
}

} // namespace
