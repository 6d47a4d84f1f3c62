// The product label screen: the layout of the current company with its
// view, the product typed by code, reference or barcode with its packaging,
// the checks of an entry in order, the list painted by the view and printed
// through the label data module.

#include "core/FormBusca.h"
#include "core/GanchosImpressao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "printing/labels/RegistroEtiquetas.h"
#include "printing/labels/TFormImprEtiq.h"
#include "printing/labels/tests/ApoioEtiquetas.h"
#include "shell/RegistroTelas.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct TelaImprEtiq : ::testing::Test, kv::test::BancoDeTela {
    TelaImprEtiq()
    {
        CodigoEmpresa = 10;
        // Oil in two packagings for sale, soap in one; rice is held by
        // another company only. The test view holds the oil only.
        tdb.exec(QStringLiteral(
                     "insert into marcas (marcascod, marcasdes) values (1, 'CASA');"
                     "insert into pro (procod, prodes, proref, promarcascod) values (7, 'OLEO', 'OL-1', 1), "
                     "  (8, 'SABAO', 'SB-1', 1), (9, 'ARROZ', 'AR-1', 1);"
                     "insert into uve (uvecod, uveprocod, uvetipo, uvedes, uvecodbar, uvedispven) values "
                     "  (71, 7, 'P', 'CX 12', '789071', 'S'), (72, 7, 'S', 'UN', '789072', 'S'), "
                     "  (73, 7, 'S', 'FARDO', '789073', 'N'), (81, 8, 'P', 'UN', '789081', 'S'), "
                     "  (91, 9, 'P', 'UN', '789091', 'S');"
                     "insert into est (estprocod, estempparcod, estdispven) values (7, 10, 'S'), (8, 10, 'S'), "
                     "  (9, 20, 'S');"
                     "create view vw_etiq_teste as select procod, prodes from pro where procod = 7;"
                     "insert into layetiq (lecod, leempparcod, ledes, leview, lemodelo, leporta, lecolunas) values "
                     "  (5, 10, 'GONDOLA', 'vw_etiq_teste', 3, '%1', 1), (6, 20, 'OUTRA', 'vw_etiq_teste', 3, "
                     "  '%1', 1), (4, 10, 'PPLA', 'vw_etiq_teste', 1, '%1', 1);"
                     "insert into layetiq_it (itempparcod, itlecod, itcampo, itorientacao, itfonte, "
                     "  itmultiplicadorh, itmultiplicadorv, itvertical, ithorizontal, itsubfonte, "
                     "  itimprimirreverso) values (10, 5, 'prodes', 0, 0, 30, 30, 100, 20, 0, 'N'), "
                     "  (10, 4, 'prodes', 0, 1, 1, 1, 10, 20, 0, 'N')")
                     .arg(arquivo()));
        kv::RegistraTelasEtiquetas();
        kv::MostraTela(QStringLiteral("TFormImprEtiq"));
        f = FormImprEtiq;
        kv::test::showActive(f);
    }
    ~TelaImprEtiq() override
    {
        delete FormImprEtiq;
        kv::LimpaRegistroTelas();
        kv::ImprimeEtiquetasHook = nullptr;
        CodigoEmpresa = 0;
    }
    QString arquivo() const { return pasta.filePath("etiquetas.prn"); }
    // The code typed into the field and the focus moved on, so its exit runs.
    void digita(TEdit *campo, const QString &texto, QWidget *proximo)
    {
        // A search dialog before may have taken the activation.
        kv::test::showActive(f);
        campo->SetFocus();
        QCoreApplication::processEvents();
        campo->SetText(texto);
        proximo->setFocus();
        QCoreApplication::processEvents();
    }
    void escolheLayout(const char *codigo) { digita(f->EditLayEtiqCod, codigo, f->Editcodpro); }
    // Enter in "Num. Cópias" with the texts given; the messages shown.
    QStringList adiciona(const QString &produto, const QString &embalagem, const QString &copias)
    {
        // In the field first, so that leaving the others looks nothing up.
        kv::test::showActive(f);
        f->EditQtde->SetFocus();
        QCoreApplication::processEvents();
        f->Editcodpro->SetText(produto);
        f->EditEmbCod->SetText(embalagem);
        f->EditQtde->SetText(copias);
        kv::ModalScript script;
        script.press("&OK");
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), f->EditQtde);
        QStringList textos;
        for (const kv::ShownDialog &d : script.shown())
            textos << d.text.section(QLatin1Char('\n'), 1);
        return textos;
    }
    QStringList linhas() const
    {
        QStringList r;
        const TStringGrid *g = f->DBGrid_ListaProdutos;
        for (int i = 0; i < g->RowCount(); ++i) {
            QStringList celulas;
            for (int c = 0; c < g->ColCount(); ++c)
                celulas << g->Cells(c, i);
            r << celulas.join(QLatin1Char('|')) + (f->CorLinha(i) == clGreen ? " verde" : " vermelho");
        }
        return r;
    }
    // Chooses the row whose column has the value in a search dialog, after
    // reading its rows.
    static kv::ModalAnswer escolhe(const char *coluna, const QVariant &valor, QStringList *vistos = nullptr)
    {
        return kv::ModalAnswer::with<kv::FormBusca>([=](kv::FormBusca &b) {
            TDataSet *ds = b.DBGridB->DataSource()->DataSet();
            if (vistos)
                for (ds->First(); !ds->Eof(); ds->Next())
                    *vistos << ds->Fields()[0]->AsString() + "/" + ds->Fields()[1]->AsString();
            ASSERT_TRUE(ds->Locate(QString::fromUtf8(coluna), valor));
            kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), b.DBGridB);
        });
    }
    QTemporaryDir pasta;
    TFormImprEtiq *f = nullptr;
};

TEST_F(TelaImprEtiq, OnlyTheCurrentCompanysLayoutsAreChosenAndTheirViewKept)
{
    escolheLayout("5");
    EXPECT_EQ(f->EditLayEtiqDes->Text(), "GONDOLA");
    EXPECT_EQ(f->View(), "vw_etiq_teste");

    // Company 20's layout 6 is unknown here: the search lists this
    // company's layouts only.
    QStringList vistos;
    {
        kv::ModalScript script;
        script.answer(escolhe("Codigo", 4, &vistos));
        escolheLayout("6");
    }
    EXPECT_EQ(vistos, (QStringList{"5/GONDOLA", "4/PPLA"}));
    EXPECT_EQ(f->EditLayEtiqCod->Text(), "4");
    EXPECT_EQ(f->EditLayEtiqDes->Text(), "PPLA");
}

TEST_F(TelaImprEtiq, TheProductIsFoundByTheModeOfTheButtonWithItsPackagingForSale)
{
    // The mode cycles from the barcode on.
    QStringList modos{f->bbPro->Caption()};
    for (int i = 0; i < 3; ++i) {
        f->bbseta->Click();
        modos << f->bbPro->Caption();
    }
    EXPECT_EQ(modos, (QStringList{"C.B.", "Pro.", "Ref.", "C.B."}));

    struct Caso {
        const char *modo, *digitado;
        const char *escolha; // packaging chosen in the search, or none
        const char *produto, *embalagem, *descricao, *descricaoEmbalagem;
    };
    const Caso casos[] = {
        // One barcode is one packaging, though the product has two.
        {"C.B.", "789072", nullptr, "7", "72", "OLEO", "UN"},
        // By code: two packagings for sale (the fardo is not) to choose from.
        {"Pro.", "7", "71", "7", "71", "OLEO", "CX 12"},
        {"Ref.", "SB-1", nullptr, "8", "81", "SABAO", "UN"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.digitado);
        while (f->bbPro->Caption() != QString::fromLatin1(c.modo))
            f->bbseta->Click();
        QStringList vistos;
        kv::ModalScript script;
        if (c.escolha)
            script.answer(escolhe("EmbCod", QString::fromLatin1(c.escolha).toInt(), &vistos));
        digita(f->Editcodpro, c.digitado, f->EditQtde);
        EXPECT_EQ(script.remaining(), 0);
        if (c.escolha) {
            EXPECT_EQ(vistos, (QStringList{"7/71", "7/72"}));
        }
        EXPECT_EQ(f->Editcodpro->Text(), c.produto);
        EXPECT_EQ(f->EditEmbCod->Text(), c.embalagem);
        EXPECT_EQ(f->EditProDes->Text(), c.descricao);
        EXPECT_EQ(f->EditEmbDes->Text(), c.descricaoEmbalagem);
        digita(f->Editcodpro, "", f->EditQtde);
        EXPECT_EQ(f->EditEmbCod->Text(), "");
        EXPECT_EQ(f->EditProDes->Text(), "");
    }

    // A product not held here opens the product search, which lists
    // the products of this company with a brand.
    while (f->bbPro->Caption() != QLatin1String("Pro."))
        f->bbseta->Click();
    QStringList vistos;
    {
        kv::ModalScript script;
        script.answer(escolhe("Embalagem", 81, &vistos));
        digita(f->Editcodpro, "9", f->EditQtde);
    }
    EXPECT_TRUE(vistos.contains("8/81"));
    EXPECT_FALSE(vistos.contains("9/91")) << vistos.join(' ').toStdString();
    EXPECT_EQ(f->Editcodpro->Text(), "8");
    EXPECT_EQ(f->EditEmbCod->Text(), "81");
    EXPECT_EQ(f->EditEmbDes->Text(), "UN");
}

TEST_F(TelaImprEtiq, AnEntryIsCheckedInOrderAndListedOncePerProductAndPackaging)
{
    // Entering the entry panel offers one copy; leaving it drops the product.
    escolheLayout("5");
    EXPECT_EQ(f->EditQtde->Text(), "1");
    f->Editcodpro->SetText("7");
    f->EditEmbCod->SetText("71");
    f->EditIntervalo->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(f->Editcodpro->Text(), "");
    EXPECT_EQ(f->EditEmbCod->Text(), "");
    EXPECT_EQ(f->EditProDes->Text(), "");

    const struct {
        const char *layout, *produto, *embalagem, *copias, *mensagem;
        QWidget *foco; // null: stays where it was
    } casos[] = {
        {"", "7", "71", "2", "Informe o Layout de Etiqueta.", f->EditLayEtiqCod},
        {"5", "", "", "2", "Informe o produto.", f->Editcodpro},
        {"5", "7", "", "2", "Informe a embalagem de venda.", nullptr},
        {"5", "7", "71", "0", "Informe uma quantidade válida.", f->EditQtde},
        {"5", "7", "71", "", "Informe uma quantidade válida.", f->EditQtde},
        // A count that is no whole number is refused as such, never read as
        // its digits nor as 0.
        {"5", "7", "71", "1,5", "Valor inválido para o campo \"Num. Cópias\".", f->EditQtde},
        {"5", "7", "71", "1/2", "Valor inválido para o campo \"Num. Cópias\".", f->EditQtde},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mensagem);
        f->EditLayEtiqCod->SetText(c.layout);
        EXPECT_EQ(adiciona(c.produto, c.embalagem, c.copias), QStringList{QString::fromUtf8(c.mensagem)});
        if (c.foco) {
            EXPECT_EQ(QApplication::focusWidget(), c.foco);
        }
        EXPECT_TRUE(f->Lista().Linhas().isEmpty());
    }

    escolheLayout("5");
    EXPECT_EQ(adiciona("7", "71", "2"), QStringList{});
    // The panel is cleared and the next product typed.
    EXPECT_EQ(f->Editcodpro->Text(), "");
    EXPECT_EQ(f->EditEmbCod->Text(), "");
    EXPECT_EQ(QApplication::focusWidget(), f->Editcodpro);
    EXPECT_EQ(adiciona("8", "81", "1"), QStringList{});
    EXPECT_EQ(adiciona("7", "71", "3"), QStringList{});
    EXPECT_EQ(adiciona("7", "72", "5"), QStringList{});
    // The view holds the oil: green; the soap it lacks: red.
    EXPECT_EQ(linhas(), (QStringList{"7|789071|OL-1|OLEO|3 verde", "8|789081|SB-1|SABAO|1 vermelho",
                                     "7|789072|OL-1|OLEO|5 verde"}));

    // A double click asks, and deletes on yes only.
    f->DBGrid_ListaProdutos->SetRow(1);
    {
        kv::ModalScript script;
        script.press("&Não").press("&Sim");
        f->DBGrid_ListaProdutosDblClick(nullptr);
        EXPECT_EQ(linhas().size(), 3);
        f->DBGrid_ListaProdutosDblClick(nullptr);
        EXPECT_EQ(script.shown()[0].text.section('\n', 1), "Deseja excluir esse registro?");
    }
    EXPECT_EQ(linhas(), (QStringList{"7|789071|OL-1|OLEO|3 verde", "7|789072|OL-1|OLEO|5 verde"}));
}

TEST_F(TelaImprEtiq, ThePrintSendsTheListThroughTheLayoutWithTheIntervalInSeconds)
{
    const auto imprime = [&] {
        kv::ModalScript script;
        script.press("&OK");
        f->tbImprimir->Click();
        QStringList textos;
        for (const kv::ShownDialog &d : script.shown())
            textos << d.text.section(QLatin1Char('\n'), 1);
        return textos;
    };
    EXPECT_EQ(imprime(), QStringList{"Selecione um Layout de Etiqueta"});
    EXPECT_EQ(QApplication::focusWidget(), f->EditLayEtiqCod);
    escolheLayout("5");
    EXPECT_EQ(imprime(), QStringList{"Informe os produtos que serão impressos."});
    EXPECT_EQ(QApplication::focusWidget(), f->Editcodpro);

    adiciona("8", "81", "1");
    adiciona("7", "71", "2");
    f->EditIntervalo->SetText("0");
    EXPECT_EQ(imprime(), QStringList{});
    // The soap is not in the view: only the oil's two labels.
    QFile job(arquivo());
    ASSERT_TRUE(job.open(QIODevice::ReadOnly));
    EXPECT_EQ(job.readAll().count("^FDOLEO^FS"), 2);
    EXPECT_EQ(f->Memo1->Lines().first(), "Item: 7");
    EXPECT_EQ(f->Memo1->Lines().value(1), "Num. Cópias: 2");

    // An empty interval is a second between rows of labels; a PPLA printer
    // prints with it, each label on the language's own advance.
    QFile::remove(arquivo());
    escolheLayout("4");
    f->EditIntervalo->SetText("");
    EXPECT_EQ(imprime(), QStringList{});
    QFile ppla(arquivo());
    ASSERT_TRUE(ppla.open(QIODevice::ReadOnly));
    const QByteArray bytes = ppla.readAll();
    EXPECT_EQ(bytes.count("OLEO"), 2);
    EXPECT_EQ(bytes.count("\x02" "f220"), 2);
}

} // namespace
