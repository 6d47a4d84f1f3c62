// The price screens whose filters are one code each: a code that is no
// number, or several typed as a list, is refused by the screen itself naming
// its filter, the field focused and the text kept, with nothing listed or
// printed; never handed on as the first code of the list.

#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "core/tests/ApoioTelas.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/TDMVen.h"
#include "sales/pricing/TFormCliPP.h"
#include "sales/pricing/TFormRelLivroPreco.h"
#include "sales/pricing/TFormSugestao_Preco.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct FiltrosUmCodigo : ::testing::Test, kv::test::BancoDeTela {
    TDMVen modulo;

    FiltrosUmCodigo()
    {
        CodigoEmpresa = 1;
        // One customer with a special plan, for the customer list to print.
        tdb.exec("insert into par (parcod, pardes, parfan, parsit) values (1, 'MATRIZ', 'MATRIZ', 'A'), "
                 "(801, 'CLIENTE A', 'A', 'A')");
        tdb.exec("insert into clp (clpcod, clpdes, clpqtdedias) values (1, 'A VISTA', 0)");
        tdb.exec("insert into pp (ppcod, ppdes, ppclpcod) values (1, 'A VISTA', 1)");
        tdb.exec("insert into cli (cliparcod) values (801)");
        tdb.exec("insert into clipp (clippcliparcod, clippppcod, clippclpcod, clipppercfin, clippdesc, clippprorrog, "
                 "clipptipo, clippparc, clipp_pp_pz_medio) values (801, 1, 1, 0, 0, 0, 1, '0', 0)");
    }
    ~FiltrosUmCodigo() override
    {
        kv::ExecutaRaveHook = nullptr;
        kv::MostraGerenciadorImpressao = nullptr;
        CodigoEmpresa = 0;
    }
};

}

TEST_F(FiltrosUmCodigo, ATextThatIsNoOneCodeIsRefusedOnTheScreenNamingItsField)
{
    auto sugestao = std::make_unique<TFormSugestao_Preco>();
    auto livroPreco = std::make_unique<TFormRelLivroPreco>();
    auto planos = std::make_unique<TFormCliPP>();
    for (QWidget *w : {static_cast<QWidget *>(sugestao.get()), static_cast<QWidget *>(livroPreco.get()),
                       static_cast<QWidget *>(planos.get())})
        kv::test::showActive(w);
    planos->PageControl1->SetActivePage(planos->tsClientes);

    int impressos = 0;
    kv::MostraGerenciadorImpressao = [&](const QString &, const QString &) { ++impressos; };
    kv::ExecutaRaveHook = [&](const QString &, const QStringList &, const QStringList &, const kv::ConexoesRave &) {
        ++impressos;
    };

    // Each screen: its one-code filters, the other field focused before the
    // action, the action, and whether it listed or printed nothing.
    struct Tela {
        const char *nome;
        QWidget *form;
        QList<kv::FiltroCodigo *> filtros;
        QWidget *outro;
        std::function<void()> prepara, acao;
        std::function<bool()> nadaFeito;
    };
    const Tela telas[] = {
        {"sugestão de preço",
         sugestao.get(),
         {&sugestao->Livro, &sugestao->Fornecedor},
         sugestao->EditPerc,
         [&] { sugestao->Livro.codigo->SetText("10"); },
         [&] { sugestao->tbSelecionar->Click(); },
         [&] { return !sugestao->DM.QueryNF.Active(); }},
        {"livro de preço",
         livroPreco.get(),
         {&livroPreco->Fornecedor, &livroPreco->Departamento, &livroPreco->Secao, &livroPreco->Categoria,
          &livroPreco->Subcategoria, &livroPreco->Familia, &livroPreco->Marca, &livroPreco->Aplicacao},
         livroPreco->CheckSemEstoque,
         [&] { livroPreco->DefineLivros("7", "LIVRO SETE"); },
         [&] { livroPreco->bbImprimir->Click(); },
         [&] { return impressos == 0; }},
        {"clientes com planos",
         planos.get(),
         {&planos->Vendedor, &planos->AreaVenda, &planos->Localidade, &planos->Rota, &planos->RamoAtividade,
          &planos->TipoCobranca},
         planos->DBGridClientes,
         [&] { planos->QueryClientes.Close(); },
         [&] { planos->bbSelecionar->Click(); },
         [&] { return !planos->QueryClientes.Active(); }},
        // The print of the list shown names its representative.
        {"impressão dos clientes",
         planos.get(),
         {&planos->Vendedor},
         planos->DBGridClientes,
         [&] {
             for (kv::FiltroCodigo *f : {&planos->Vendedor, &planos->AreaVenda, &planos->Localidade, &planos->Rota,
                                         &planos->RamoAtividade, &planos->TipoCobranca})
                 f->codigo->SetText(QString());
             planos->bbSelecionarClick(nullptr);
             ASSERT_FALSE(planos->QueryClientes.IsEmpty());
         },
         [&] { planos->bbImprCob->Click(); },
         [&] { return impressos == 0; }},
    };
    for (const Tela &t : telas)
        for (kv::FiltroCodigo *filtro : t.filtros)
            for (const char *texto : {"7,8", "12a"}) {
                SCOPED_TRACE(std::string(t.nome) + " / " + filtro->rotulo.toStdString() + " / " + texto);
                for (kv::FiltroCodigo *f : t.filtros)
                    f->codigo->SetText(QString());
                t.prepara();
                // Another field focused, so that the refusal is what focuses
                // the filter (its text pasted: the keys let digits and the
                // comma through).
                QApplication::setActiveWindow(t.form);
                t.outro->setFocus();
                QCoreApplication::processEvents();
                filtro->codigo->SetText(QString::fromLatin1(texto));
                kv::ModalScript script;
                script.press("OK");
                EXPECT_NO_THROW(t.acao());
                EXPECT_EQ(script.shown().size(), 1u);
                if (script.shown().empty())
                    continue;
                EXPECT_EQ(script.last().text.section('\n', 1),
                          QStringLiteral("Valor inválido para o campo \"%1\".").arg(filtro->rotulo));
                EXPECT_EQ(t.form->focusWidget(), filtro->codigo);
                EXPECT_EQ(filtro->codigo->Text(), QString::fromLatin1(texto));
                EXPECT_TRUE(t.nadaFeito());
            }
}
