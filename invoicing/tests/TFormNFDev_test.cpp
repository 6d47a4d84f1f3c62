// The supplier return screen headless on the database, as a new user would
// try it: supplier, operation, the entry invoice through the chooser (twice),
// the quantity checks, the instalments with a past due date, the save and
// the print of the map.

#include "invoicing/returns/TFormNFDev.h"

#include "core/GanchosImpressao.h"
#include "invoicing/returns/TFormLNF.h"
#include "invoicing/tests/ApoioDevolucaoFornecedor.h"
#include "invoicing/tests/ApoioFaturamento.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

QString corpoNFDev(const kv::ShownDialog &dialogo)
{
    return dialogo.text.section(QLatin1Char('\n'), 1);
}

struct TelaNFDev : ::testing::Test, kv::test::BancoFaturamento {
    TFormNFDev *f = nullptr;
    QStringList relatorios;

    TelaNFDev()
    {
        tdb.exec(kv::test::kEntradaFornecedor);
        kv::ExecutaRelatorioJasperHook = [this](const QString &r, const QString &p, const QString &fmt,
                                                const QString &) { relatorios << r + u'|' + p + u'|' + fmt; };
        f = new TFormNFDev;
        f->PodeIncluir = f->PodeAlterar = f->PodeExcluir = true;
        kv::test::showActive(f);
    }
    ~TelaNFDev() override
    {
        delete f;
        kv::ExecutaRelatorioJasperHook = {};
    }
    // A code typed and left, as the user leaves the field.
    static void digitaCodigo(TEdit *e, const char *codigo)
    {
        e->SetText(QString::fromLatin1(codigo));
        e->OnExit(e);
    }
    // New return of supplier 70 on operation 501 with reason 1.
    void nova()
    {
        f->tbNovo->Click();
        digitaCodigo(f->DBEdit2, "70");
        digitaCodigo(f->DBEdit1, "501");
        digitaCodigo(f->DBEdit24, "1");
    }
    // The entry invoice 1 chosen in the chooser; the messages shown after it.
    QStringList escolheEntrada(int mensagens = 0)
    {
        kv::ModalScript script;
        script.with<TFormLNF>([](TFormLNF &c) {
            EXPECT_EQ(c.Modo, QLatin1Char('F'));
            ASSERT_TRUE(c.QueryNF.Locate(QStringLiteral("nfcod"), 1));
            c.SetModalResult(mrOk);
        });
        for (int i = 0; i < mensagens; ++i)
            script.press(QStringLiteral("&OK"));
        f->bbLnf->Click();
        QStringList l;
        for (std::size_t i = 1; i < script.shown().size(); ++i)
            l << corpoNFDev(script.shown()[i]);
        return l;
    }
    static QString coluna(TQuery &q, const char *campo)
    {
        QStringList l;
        const bool filtrado = q.Filtered();
        q.SetFiltered(false);
        for (q.First(); !q.Eof(); q.Next())
            l << q.FieldByName(QLatin1String(campo))->AsString();
        q.SetFiltered(filtrado);
        q.First();
        return l.join(u'/');
    }
    // Types into the current row of `q` and posts it; the messages shown.
    static QStringList digita(TQuery &q, const char *campo, const char *valor)
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        q.Edit();
        q.FieldByName(QLatin1String(campo))->SetAsDecimal(Decimal::fromString(QString::fromLatin1(valor)));
        try {
            q.Post();
        } catch (const EAbort &) {
            q.Cancel();
        }
        QStringList l;
        for (const kv::ShownDialog &d : script.shown())
            l << corpoNFDev(d);
        return l;
    }
    // An instalment typed in the panel and Enter on the due date; the
    // question answered with `resposta`.
    QStringList parcela(const char *numero, const char *valor, const char *vencimento, const char *resposta = "&Sim")
    {
        f->EditParc->SetText(QString::fromLatin1(numero));
        f->EditTCCod->SetText(QStringLiteral("1"));
        f->Edit17->SetText(QString::fromLatin1(valor));
        f->MkVenc->SetText(QString::fromLatin1(vencimento));
        kv::ModalScript script;
        script.press(QString::fromUtf8(resposta));
        QChar enter(13);
        f->MkVenc->OnKeyPress(f->MkVenc, enter);
        QStringList l;
        for (const kv::ShownDialog &d : script.shown())
            l << corpoNFDev(d);
        return l;
    }
    // A return of 3 boxes of ARROZ with one instalment, saved; the messages
    // shown by the save.
    QStringList grava()
    {
        nova();
        escolheEntrada();
        digita(f->QueryNFI, "qtde_devol", "3");
        parcela("1", "36,9", "01/01/2099");
        kv::ModalScript script;
        f->tbGravar->Click();
        QStringList l;
        for (const kv::ShownDialog &d : script.shown())
            l << corpoNFDev(d);
        return l;
    }
};

TEST_F(TelaNFDev, ChoosingTheEntryInvoiceTwiceRebuildsTheItemsAndBatchesFromScratch)
{
    nova();
    EXPECT_EQ(f->EditFornDes->Text(), "ATACADO SP");
    EXPECT_EQ(f->EditOpNFDes->Text(), "DEVOLUCAO - GC");
    EXPECT_TRUE(escolheEntrada().isEmpty());
    EXPECT_EQ(f->DBEdit22->Text(), "555");
    EXPECT_EQ(f->Mnfobs->Text(), "Nota de Devolução referente à Nota: 555  Serie:1  De: 02/05/2024");
    // The return codes: the operation's CFOP, "040" for no ICMS CST, "99"
    // for an IPI CST without return code.
    EXPECT_EQ(coluna(f->QueryNFI, "nfiprocod"), "1/2/3");
    EXPECT_EQ(coluna(f->QueryNFI, "nficfopcod"), "5202/5202/5202");
    EXPECT_EQ(coluna(f->QueryNFI, "nficstcod"), "040/000/000");
    EXPECT_EQ(coluna(f->QueryNFI, "nficstipicod"), "99//");
    EXPECT_EQ(coluna(f->QueryNFILote, "nfilotelotecod"), "31/32");

    // Typed on ARROZ and on a SAL batch, then the entry chosen again.
    EXPECT_TRUE(digita(f->QueryNFI, "qtde_devol", "3").isEmpty());
    EXPECT_EQ(f->StatusBar1->Panels(2)->Text(), "Total: 35,70");
    ASSERT_TRUE(f->QueryNFI.Locate(QStringLiteral("nfiprocod"), 3));
    EXPECT_FALSE(f->GroupBoxLotes->isHidden());
    EXPECT_TRUE(digita(f->QueryNFILote, "qtde_devol", "2").isEmpty());
    EXPECT_TRUE(escolheEntrada().isEmpty());
    EXPECT_EQ(coluna(f->QueryNFI, "qtde_devol"), "0/0/0");
    EXPECT_EQ(coluna(f->QueryNFILote, "qtde_devol"), "0/0");
    EXPECT_EQ(coluna(f->QueryNFILote, "nfilotelotecod"), "31/32");
    EXPECT_EQ(f->StatusBar1->Panels(2)->Text(), "Total: 0,00");
    // Only the two quantities are typed ("Embalagem" and "Est. Disponível"
    // included among the protected).
    for (int c = 0; c < f->DBGridNFEntr->ColumnCount(); ++c)
        EXPECT_EQ(f->DBGridNFEntr->Columns(c)->ReadOnly(), c != 11 && c != 13) << c;
}

TEST_F(TelaNFDev, AQuantityBeyondWhatIsLeftGoesBackToZeroWithItsMessage)
{
    nova();
    escolheEntrada();
    EXPECT_EQ(digita(f->QueryNFI, "qtde_devol", "11"),
              QStringList{"A Quantidade a devolver deve ser menor ou igual à Quantidade disponível para devolução!"});
    EXPECT_EQ(f->QueryNFI.FieldByName(QStringLiteral("qtde_devol"))->AsDecimal(), Decimal());
    // A batch beyond its quantity is refused and stays as it was.
    ASSERT_TRUE(f->QueryNFI.Locate(QStringLiteral("nfiprocod"), 3));
    EXPECT_EQ(digita(f->QueryNFILote, "qtde_devol", "4"),
              QStringList{"A Quantidade a devolver deve ser menor ou igual à Quantidade disponível para devolução!"});
    EXPECT_EQ(coluna(f->QueryNFILote, "qtde_devol"), "0/0");
}

TEST_F(TelaNFDev, APastDueDateAsksAndNoKeepsTheFocusOnTheDate)
{
    nova();
    escolheEntrada();
    EXPECT_EQ(parcela("1", "10", "01/01/2020", "&Não"),
              QStringList{"A data de vencimento é anterior à data atual.\nDeseja lançar mesmo assim?"});
    EXPECT_TRUE(f->QueryCPRPg.IsEmpty());
    EXPECT_TRUE(f->MkVenc->hasFocus());
    // Yes takes it; instalments are numbered again by due date.
    EXPECT_EQ(parcela("1", "10", "01/01/2099").size(), 0);
    EXPECT_EQ(parcela("2", "5", "01/01/2020").size(), 1);
    EXPECT_EQ(coluna(f->QueryCPRPg, "cprpgcod"), "1/2");
    EXPECT_EQ(coluna(f->QueryCPRPg, "cprpgv"), "5/10");
    EXPECT_EQ(parcela("3", "0", "01/01/2099", "&OK"), QStringList{"O valor deve ser maior que zero."});
    // A figure that is no number is refused naming its field, before the
    // date is asked about, and nothing is added.
    EXPECT_EQ(parcela("3", "10+5", "01/01/2020", "&OK"), QStringList{"Valor inválido para o campo \"Valor\"."});
    EXPECT_EQ(parcela("3,1", "10", "01/01/2020", "&OK"), QStringList{"Valor inválido para o campo \"Parcela\"."});
    EXPECT_EQ(f->Edit17->Text(), "10");
    EXPECT_EQ(coluna(f->QueryCPRPg, "cprpgv"), "5/10");
}

TEST_F(TelaNFDev, AReturnIsSavedShownAndItsMapPrinted)
{
    const QStringList mensagens = grava();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(u'\n').toStdString();
    EXPECT_FALSE(f->Inserindo());
    ASSERT_GT(f->Nota, 0);
    EXPECT_EQ(f->DBEdit3->Text(), "101");
    EXPECT_FALSE(f->DBGridNFGerada->isHidden());
    EXPECT_TRUE(f->DBGridNFEntr->isHidden());
    EXPECT_EQ(coluna(f->QueryNFIGerada, "nfiqtde"), "3");
    EXPECT_EQ(coluna(f->QueryCPRPg, "cprpgdvenc").left(10), "01/01/2099");
    EXPECT_EQ(valor("select count(*) from cpr"), "1");
    f->tbImprimir->Click();
    EXPECT_EQ(relatorios, QStringList{QStringLiteral("th_mapa_devolforn|P_NFCOD=%1|VIS").arg(f->Nota)});
}

TEST_F(TelaNFDev, LeavingTheExitDateOrTheValueWarnsOfAnExitDateOutOfItsRange)
{
    grava();
    const int nota = f->Nota;
    ASSERT_GT(nota, 0);
    struct Caso {
        const char *saida;
        TEdit *TFormNFDev::*campo;
        const char *aviso;  // none when empty
    };
    // Issued on the 10th, entered on the 12th at noon.
    const Caso casos[] = {
        {"2026-03-09", &TFormNFDev::DBEdit8, "A data de saída não pode ser anterior à data de emissão."},
        {"2026-03-09", &TFormNFDev::DBEdit4, "A data de saída não pode ser anterior à data de emissão."},
        {"2026-03-13", &TFormNFDev::DBEdit4, "A data de saída não pode ser posterior à data atual."},
        {"2026-03-10", &TFormNFDev::DBEdit8, ""},
        {"2026-03-12", &TFormNFDev::DBEdit4, ""},
    };
    const auto mostraComSaida = [&](const char *saida) {
        tdb.exec(QStringLiteral("update nf set nfdtemi = '2026-03-10 09:00', nfcadhorario = '2026-03-12 12:00', "
                                "nfdtsai = '%1' where nfcod = %2")
                     .arg(QLatin1String(saida))
                     .arg(nota));
        f->MostraDevolucao(nota);
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.saida) + (c.campo == &TFormNFDev::DBEdit8 ? " DBEdit8" : " DBEdit4"));
        mostraComSaida(c.saida);
        TEdit *campo = f->*c.campo;
        campo->SetFocus();
        {
            kv::ModalScript script;
            script.press(QStringLiteral("&OK"));
            f->Mnfobs->SetFocus();
            if (*c.aviso == 0) {
                EXPECT_TRUE(script.shown().empty());
            } else {
                ASSERT_EQ(script.shown().size(), 1u);
                EXPECT_EQ(corpoNFDev(script.shown()[0]), QString::fromUtf8(c.aviso));
                EXPECT_TRUE(f->DBEdit8->hasFocus());
            }
        }
        // Back to an exit date in range, leaving the field quietly.
        mostraComSaida("2026-03-11");
        f->Mnfobs->SetFocus();
    }
}

TEST_F(TelaNFDev, HelpOpensItsContextFromF1AndTheButton)
{
    struct Registro : kv::HelpService {
        QList<int> contextos;
        void showContext(const QString &, int contexto) override { contextos << contexto; }
    };
    auto ajuda = std::make_shared<Registro>();
    Application().SetHelpService(ajuda);
    Application().SetHelpFile(QStringLiteral("/tmp/kelvora-ajuda.html"));
    quint16 tecla = VK_F1;
    f->OnKeyDown(f, tecla, TShiftState());
    f->tbAjuda->Click();
    Application().SetHelpFile(QString());
    Application().SetHelpService(nullptr);
    EXPECT_EQ(ajuda->contextos, QList<int>({53, 53}));
}

} // namespace
