// The lines of a goods entry without the window: the product found by code,
// reference or barcode with its packaging, the supplier's products only for
// the operations bound to a supplier, the checks of a line, the order's
// tolerances and open bonus, writing, correcting and removing a line with
// the totals, and the comparison of the entry with its purchase order.

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ModalScript.h"
#include "purchasing/entry/ItensEntrada.h"
#include "purchasing/entry/RegrasOperacaoEntrada.h"
#include "purchasing/tests/ApoioEntrada.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using kv::CampoItemEntrada;
using kv::Decimal;

// Parses plain text with a dot as the decimal separator, e.g. "400" or "20.50".
Decimal dv(const char *t)
{
    return Decimal::fromString(QString::fromLatin1(t));
}

QString corpo(const kv::ShownDialog &d)
{
    return d.text.section(QLatin1Char('\n'), 1);
}

// Fixture binding ItensEntrada to two cached-update queries, one for the header (nf) and one for
// the items (nfi), and replacing its search dialog with a lambda.
struct ItensEntradaTeste : ::testing::Test, kv::test::BancoEntrada {
    // Passed to ItensEntrada by reference; they are declared before regras, so they are destroyed
    // after it.
    TQuery cabecalho, itens;
    std::unique_ptr<kv::ItensEntrada> regras;
    // The statements the search dialog was opened with, and the row it
    // answers (none: cancelled).
    QStringList buscas;
    // When empty, the search lambda returns false, as a cancelled search does.
    QStringList escolha;

    ItensEntradaTeste()
    {
        // With cached updates, inserted and edited rows stay in the query and are never written to
        // the tables directly.
        for (TQuery *q : {&cabecalho, &itens}) {
            q->SetDatabase(&db);
            q->SetCachedUpdates(true);
        }
        cabecalho.SQL.SetText(QStringLiteral("select * from nf where nfcod=:0"));
        itens.SQL.SetText(QStringLiteral("select nfi.* from nfi where  nfinfcod = :0"));
        regras = std::make_unique<kv::ItensEntrada>(cabecalho, itens);
        // Records every statement the search was opened with and answers with escolha, so a test
        // can check both whether a search happened and what it listed.
        regras->Escolhe = [this](const QString &sql, QStringList &linha) {
            buscas << sql;
            if (escolha.isEmpty())
                return false;
            linha = escolha;
            return true;
        };
        // Percent margins used by the order checks: an order unit value of 10.00 accepts 9.50 up
        // to 11.00.
        regras->ToleranciaMinima = 5;
        regras->ToleranciaMaxima = 10;
    }
    // A new entry from the partner under the operation.
    void entrada(int operacao, int parceiro = 20, int pedido = 0)
    {
        // Reopening on key 0 gives each call fresh header and item sets.
        for (TQuery *q : {&cabecalho, &itens}) {
            q->Close();
            q->Params[0].SetAsInteger(0);
            q->Open();
        }
        // The header's nfcod is 0, matching the items query's parameter.
        cabecalho.Insert();
        cabecalho.FieldByName(QStringLiteral("nfcod"))->SetAsInteger(0);
        cabecalho.FieldByName(QStringLiteral("nfempparcod"))->SetAsInteger(10);
        cabecalho.FieldByName(QStringLiteral("nfparcod"))->SetAsInteger(parceiro);
        cabecalho.FieldByName(QStringLiteral("nfopnfcod"))->SetAsInteger(operacao);
        if (pedido > 0)
            cabecalho.FieldByName(QStringLiteral("nfpccod"))->SetAsInteger(pedido);
        // The operation rules must be loaded before any item check, because they decide which
        // checks apply; the totals are then recomputed from the empty items.
        regras->Operacao = kv::CarregaOperacaoEntrada(operacao);
        regras->Painel = kv::PainelItemEntrada();
        regras->TotalizaItens();
    }
    // A line ready to be written: rice in packaging 11, 10 units for the
    // value given, CST 000 and CFOP 1102.
    void painel(const char *valor, const char *quantidade = "10", const char *produto = "1",
                const char *embalagem = "11")
    {
        kv::PainelItemEntrada &p = regras->Painel;
        // Resetting the panel first keeps fields set by an earlier call from carrying over.
        p = kv::PainelItemEntrada();
        p.ProCod = QString::fromLatin1(produto);
        p.UVECod = QString::fromLatin1(embalagem);
        p.UVEDes = QStringLiteral("FARDO");
        p.UVEUn = QStringLiteral("FD");
        p.Qtde = QString::fromLatin1(quantidade);
        p.Mult = QStringLiteral("6");
        // The ICMS base equals the line value; values are given as plain text such as "100" and
        // come back normalised as "100,00".
        p.VlTotal = QString::fromUtf8(valor);
        p.CST = QStringLiteral("000");
        p.CFOP = QStringLiteral("1102");
        p.AliqICMS = QStringLiteral("18");
        p.BC = QString::fromUtf8(valor);
    }
    // Reads a field of the current item record as text.
    QString campo(const char *nome) const { return itens.FieldByName(QString::fromLatin1(nome))->AsString(); }
};

TEST_F(ItensEntradaTeste, AProductWithTwoEntryPackagingsAsksWhichAndOneWithOneIsTakenAtOnce)
{
    entrada(1);
    // Product 2 has one entry packaging, so it is taken without opening the search.
    regras->Painel.ProCod = QStringLiteral("2");
    EXPECT_TRUE(regras->LocalizaProduto());
    EXPECT_EQ(regras->Painel.UVECod, "21");
    EXPECT_EQ(regras->Painel.ProDes, "FEIJAO");
    EXPECT_TRUE(buscas.isEmpty());

    regras->Painel = kv::PainelItemEntrada();
    regras->Painel.ProCod = QStringLiteral("1");
    // The chosen row as the search returns it: packaging 12, its description, its unit and
    // multiplier 1.
    escolha = {"1", "12", "ARROZ", "PACOTE 5KG", "PC", "1"};
    EXPECT_TRUE(regras->LocalizaProduto());
    ASSERT_EQ(buscas.size(), 1);
    // The choice lists the product's two entry packagings.
    const auto q = AbreConsulta(buscas[0], QStringLiteral("%"));
    EXPECT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(regras->Painel.UVECod, "12");
    EXPECT_EQ(regras->Painel.UVEDes, "PACOTE 5KG");
    EXPECT_EQ(regras->Painel.Mult, "1");

    // By barcode only the packagings carrying it count: taken at once.
    buscas.clear();
    regras->Painel = kv::PainelItemEntrada();
    // In barcode mode, the code typed is replaced by the product code 1 and the packaging that
    // carries the barcode.
    regras->ModoBusca = QStringLiteral("C.B.");
    regras->Painel.ProCod = QStringLiteral("7890000000024");
    EXPECT_TRUE(regras->LocalizaProduto());
    EXPECT_EQ(regras->Painel.ProCod, "1");
    EXPECT_EQ(regras->Painel.UVECod, "12");
    EXPECT_TRUE(buscas.isEmpty());
    // By reference, one packaging.
    regras->Painel = kv::PainelItemEntrada();
    // In reference mode, "FJN" resolves to product 2.
    regras->ModoBusca = QStringLiteral("Ref.");
    regras->Painel.ProCod = QStringLiteral("FJN");
    EXPECT_TRUE(regras->LocalizaProduto());
    EXPECT_EQ(regras->Painel.ProCod, "2");
}

TEST_F(ItensEntradaTeste, ASupplierBoundOperationDoesNotFindAnotherSuppliersProductByCode)
{
    const struct {
        int operacao;
        const char *caso;
        bool achado;
    } casos[] = {{1, "purchase from Alimentos", false}, {9, "bonus from Alimentos", false}, {4, "transfer", true},
                 {3, "customer return", true}};
    // Operations 1 and 9 are bound to supplier 20 and do not find product 3; operations 4 and 3
    // find it with packaging 31.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        buscas.clear();
        entrada(c.operacao);
        regras->Painel.ProCod = QStringLiteral("3");
        EXPECT_EQ(regras->LocalizaProduto(), c.achado);
        // Not found, the search list opens instead.
        EXPECT_EQ(buscas.size(), c.achado ? 0 : 1);
        EXPECT_EQ(regras->Painel.UVECod, c.achado ? QStringLiteral("31") : QString());
    }
}

TEST_F(ItensEntradaTeste, ThePackagingGivesTheSuppliersMultiplierAndAReturnItsPriceFromTheCustomersBook)
{
    entrada(1);
    regras->Painel.ProCod = QStringLiteral("1");
    regras->Painel.UVECod = QStringLiteral("12");
    // The multiplier 6 comes from the supplier's row; the packaging chosen in the search above had
    // multiplier 1.
    regras->CarregaEmbalagem();
    EXPECT_EQ(regras->Painel.UVEDes, "PACOTE 5KG");
    EXPECT_EQ(regras->Painel.Mult, "6");
    // Without the supplier's row there is no multiplier to propose.
    entrada(4);
    regras->Painel.ProCod = QStringLiteral("3");
    regras->Painel.UVECod = QStringLiteral("31");
    regras->CarregaEmbalagem();
    EXPECT_EQ(regras->Painel.Mult, "");
    // A customer return: the packaging's multiplier and the book's price.
    entrada(3, 30);
    regras->Painel.ProCod = QStringLiteral("1");
    regras->Painel.UVECod = QStringLiteral("11");
    regras->CarregaEmbalagem();
    EXPECT_EQ(regras->Painel.Mult, "6");
    EXPECT_EQ(regras->Painel.VlTotal, "180,00");
    // Without a price in the book, the customer's book is named.
    regras->Painel.ProCod = QStringLiteral("2");
    regras->Painel.UVECod = QStringLiteral("21");
    // The value is cleared so the test can see that a missing price writes nothing.
    regras->Painel.VlTotal.clear();
    kv::ModalScript script;
    script.press("&OK");
    regras->CarregaEmbalagem();
    EXPECT_EQ(corpo(script.last()), "Esse produto não está precificado para o livro desse cliente.\nLivro: 1 TABELA SP");
    EXPECT_EQ(script.last().flags, 8);
    EXPECT_EQ(regras->Painel.VlTotal, "");
}

TEST_F(ItensEntradaTeste, TheChecksOfALineInTheirOrder)
{
    const struct {
        const char *caso;
        int operacao;
        void (*muda)(kv::PainelItemEntrada &);
        const char *mensagem;
        CampoItemEntrada campo;
    } casos[] = {
        {"no product", 1, [](kv::PainelItemEntrada &p) { p.ProCod.clear(); }, "Informe o produto deste item.",
         CampoItemEntrada::ProCod},
        {"an order required and none", 2, [](kv::PainelItemEntrada &) {}, "Informe o pedido deste item.",
         CampoItemEntrada::Pedido},
        {"no quantity", 1, [](kv::PainelItemEntrada &p) { p.Qtde = QStringLiteral("0"); },
         "A quantidade do item deve ser maior que zero!", CampoItemEntrada::Qtde},
        {"pending above the quantity", 1, [](kv::PainelItemEntrada &p) { p.QtdePend = QStringLiteral("11"); },
         "A quantidade pendente não pode ser maior do que a quantidade.", CampoItemEntrada::Qtde},
        {"no multiplier", 1, [](kv::PainelItemEntrada &p) { p.Mult.clear(); },
         "O multiplicador do item deve ser maior que zero!", CampoItemEntrada::Mult},
        {"no value", 1, [](kv::PainelItemEntrada &p) { p.VlTotal.clear(); },
         "O valor total do item deve ser maior que zero!", CampoItemEntrada::VlTotal},
        {"ST without an ST situation", 1, [](kv::PainelItemEntrada &p) { p.VlST = QStringLiteral("5"); },
         "Este item possui valor do ICMS de Substituição Tributária, portanto a CST deve estar entre "
         "('010','030','070') ?",
         CampoItemEntrada::CST},
        {"no CST", 1, [](kv::PainelItemEntrada &p) { p.CST.clear(); }, "Informe a CST do ICMS!", CampoItemEntrada::CST},
        {"no CFOP", 1, [](kv::PainelItemEntrada &p) { p.CFOP.clear(); }, "Informe o CFOP!", CampoItemEntrada::CFOP},
        {"an operation without PIS/COFINS", 12, [](kv::PainelItemEntrada &) {},
         "Não foi encontrado um CST de PIS/COFINS configurado para o produto:1", CampoItemEntrada::ProCod},
        {"a malformed number", 1, [](kv::PainelItemEntrada &p) { p.Desc = QStringLiteral("1,2,3"); },
         "Valor inválido para o campo \"Desc.\".", CampoItemEntrada::Nenhum},
    };
    // Each case starts from a panel that passes and breaks one thing, so the message shows which
    // check rejected it.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        entrada(c.operacao);
        painel("100");
        c.muda(regras->Painel);
        // Refusals tied to a field are caught first to compare that field; any other BaseException
        // must belong to a case with no field.
        try {
            regras->ValidaItem();
            ADD_FAILURE() << "accepted";
        } catch (const kv::ERecusaItemEntrada &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.mensagem));
            EXPECT_EQ(int(e.Campo()), int(c.campo));
        } catch (const kv::BaseException &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.mensagem));
            EXPECT_EQ(c.campo, CampoItemEntrada::Nenhum);
        }
    }
    // An adjustment is valued at the real cost and needs neither CST nor
    // CFOP; the values are normalised.
    entrada(10);
    painel("");
    regras->Painel.Qtde = QStringLiteral("2");
    regras->Painel.CST.clear();
    regras->Painel.CFOP.clear();
    regras->Painel.Desc = QStringLiteral("1,5");
    EXPECT_NO_THROW(regras->ValidaItem());
    EXPECT_EQ(regras->Painel.VlTotal, "246,00");  // 6 x 20.50 x 2
    // The discount "1,5" comes back with two decimals.
    EXPECT_EQ(regras->Painel.Desc, "1,50");
}

// Rice is ordered as 10 bales of 6 packs: a line in packs (Mult 1) or in
// bales is compared with the order pack by pack.
TEST_F(ItensEntradaTeste, TheQuantityIsComparedWithTheOrderInProductUnits)
{
    // The order line becomes multiplier 6 at 60 a bale: 10.00 a pack.
    pedido(500);
    tdb.exec("update pci set pciuvemult = 6, pcivl = 60 where pcipccod = 500");
    // For example, 10 × 6 = 60 packs and 30 × 1 = 30 packs pass against the 60 ordered, while 11 ×
    // 6 = 66 and 61 × 1 = 61 exceed it and ask.
    const struct {
        const char *quantidade, *mult, *valor;
        bool pergunta;
    } casos[] = {
        {"10", "6", "600,00", false}, {"30", "1", "300,00", false}, {"60", "1", "600,00", false},
        {"11", "6", "660,00", true},  {"61", "1", "610,00", true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.quantidade) + " x " + c.mult);
        entrada(2, 20, 500);
        painel(c.valor, c.quantidade);
        regras->Painel.Mult = QString::fromLatin1(c.mult);
        kv::ModalScript script;
        if (c.pergunta) {
            // Answering Não makes the check throw with the quantity field to focus.
            script.press("&Não");
            try {
                regras->ConfereItemPedido();
                ADD_FAILURE() << "no question";
            } catch (const kv::ERecusaItemEntrada &e) {
                EXPECT_EQ(e.Campo(), CampoItemEntrada::Qtde);
            }
            ASSERT_EQ(script.shown().size(), 1u);
            // The message gives the ordered quantity in the order's own packaging, 10 bales.
            EXPECT_TRUE(corpo(script.last()).startsWith("Este item excede a quantidade pedida:10"))
                << corpo(script.last()).toStdString();
        } else {
            EXPECT_NO_THROW(regras->ConfereItemPedido());
            EXPECT_TRUE(script.shown().empty());
        }
    }
}

TEST_F(ItensEntradaTeste, UnitValuesWithinTheOrderTolerancesPassAndOthersAsk)
{
    pedido(500);
    // Rice is bought in bales of 6 packs: 60.00 a bale, 10.00 a pack, as
    // the order's line stores it. The line's 10 bales are compared pack by
    // pack; tolerances 5% below and 10% above.
    tdb.exec("update pci set pciuvemult = 6, pcivl = 60 where pcipccod = 500");
    const struct {
        const char *valor;
        const char *pergunta;  // null: passes without a question
    } casos[] = {
        {"600,00", nullptr},
        {"570,00", nullptr},
        {"660,00", nullptr},
        {"569,40", "O valor do Item está abaixo da margem de fechamento!\nValor no pedido: 10,00\nValor aceitável: 9,50\n"
                   "Valor na Nota  : 9,49\nDeseja continuar mesmo assim?"},
        {"660,60", "O valor do Item está acima da margem de fechamento!\nValor no pedido: 10,00\nValor aceitável: 11,00\n"
                   "Valor na Nota  : 11,01\nDeseja continuar mesmo assim?"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.valor);
        entrada(2, 20, 500);
        painel(c.valor);
        kv::ModalScript script;
        if (c.pergunta)
            script.press("&Não");
        if (c.pergunta) {
            try {
                regras->ConfereItemPedido();
                ADD_FAILURE() << "no question";
            } catch (const kv::ERecusaItemEntrada &e) {
                // A declined value question throws with no message and points at the value field.
                EXPECT_TRUE(e.message().isEmpty());
                EXPECT_EQ(e.Campo(), CampoItemEntrada::VlTotal);
            }
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(corpo(script.last()), QString::fromUtf8(c.pergunta));
            EXPECT_EQ(script.last().flags, 16);
        } else {
            EXPECT_NO_THROW(regras->ConfereItemPedido());
            EXPECT_TRUE(script.shown().empty());
        }
    }
    // Yes goes on; an item not ordered and a quantity above the order ask too.
    entrada(2, 20, 500);
    // 12 bales exceed the 10 ordered, and 793,00 / 72 is above 11.00, so two questions appear, the
    // quantity one first.
    painel("793,00", "12");
    {
        kv::ModalScript script;
        script.press("&Sim").press("&Sim");
        EXPECT_NO_THROW(regras->ConfereItemPedido());
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(corpo(script.shown()[0]), "Este item excede a quantidade pedida:10\nDeseja continuar mesmo assim?");
    }
    // Product 2 is not on order 500; answering Não refuses the line.
    painel("100", "10", "2", "21");
    {
        kv::ModalScript script;
        script.press("&Não");
        EXPECT_THROW(regras->ConfereItemPedido(), kv::ERecusaItemEntrada);
        EXPECT_EQ(corpo(script.last()), "Este item não foi pedido.\nDeseja continuar mesmo assim?");
    }
    // An accounting operation checks no order.
    entrada(7, 20, 500);
    painel("1,00");
    EXPECT_NO_THROW(regras->ConfereItemPedido());
}

TEST_F(ItensEntradaTeste, ABonusLineAboveTheOpenBonusIsRefused)
{
    pedido(600, 9);
    // The open bonus is (8 − 2) + (1 − 0) = 7, so 8 is refused and 7 is taken.
    tdb.exec("insert into pcib (pcibpctbonpccod, pcibpctbonpcempparcod, pcibprocod, pcibqtde, pcibqtdeent) values "
             "(600, 10, 1, 8, 2), (600, 10, 1, 1, 0)");
    entrada(9, 20, 600);
    painel("100", "8");
    kv::ModalScript script;
    script.press("&OK");
    // The refusal shows a message, sets the focus to the quantity and writes no item.
    EXPECT_FALSE(regras->AdicionaItem());
    EXPECT_EQ(corpo(script.last()), "A quantidade deste item excede o número pedido.");
    EXPECT_EQ(script.last().flags, 4);
    EXPECT_EQ(regras->Foco, CampoItemEntrada::Qtde);
    EXPECT_TRUE(itens.IsEmpty());
    // The open bonus itself is taken.
    painel("100", "7");
    EXPECT_TRUE(regras->AdicionaItem());
    EXPECT_EQ(itens.RecordCount(), 1);
}

TEST_F(ItensEntradaTeste, WritingCorrectingAndRemovingALineKeepTheTotals)
{
    entrada(1);
    // The header's products (400) and freight (40) are the base on which each line's freight share
    // is computed.
    cabecalho.FieldByName(QStringLiteral("nfvlpro"))->SetAsDecimal(dv("400"));
    cabecalho.FieldByName(QStringLiteral("nfvlfrete"))->SetAsDecimal(dv("40"));
    painel("100");
    regras->Painel.VlIPI = QStringLiteral("10");
    // A written line clears the panel and moves the focus back to the product field.
    EXPECT_TRUE(regras->IncluiItem());
    EXPECT_EQ(regras->Painel.ProCod, "");
    EXPECT_EQ(regras->Foco, CampoItemEntrada::ProCod);
    painel("300", "5", "2", "21");
    EXPECT_TRUE(regras->IncluiItem());
    // The products total is 100 + 300 = 400, and the IPI total is the first line's 10.
    EXPECT_EQ(regras->Totais.produtos, dv("400"));
    EXPECT_EQ(regras->Totais.ipi, dv("10"));
    EXPECT_EQ(regras->Totais.frete, dv("40"));
    // The line: unit value, freight share, PIS/COFINS, the rule recorded.
    ASSERT_TRUE(itens.Locate(QStringLiteral("nfiprocod"), 2));
    // For the second line, 300 / 5 = 60 a unit, and the freight share is 40 × 300 / 400 = 30.
    EXPECT_EQ(campo("nfivlunit"), "60");
    EXPECT_EQ(campo("nfivlfrete"), "30");
    EXPECT_EQ(campo("nficstpiscofinscod"), "50");
    EXPECT_EQ(campo("nfiaprovcredicms"), "S");
    EXPECT_EQ(campo("nfiaprovcredpiscofins"), "S");
    EXPECT_EQ(campo("nfiforparcod"), "20");
    // One success line for each written line.
    EXPECT_EQ(regras->Validacao, QStringList{"** Tributação cadastrada com sucesso **"}
                                     + QStringList{"** Tributação cadastrada com sucesso **"});

    // The same product and packaging again: corrected...
    painel("0");
    {
        kv::ModalScript script;
        script.press("&Alterar");
        EXPECT_EQ(regras->VerificaItemExistente(), kv::ItemExistente::Alterar);
    }
    // Choosing Alterar loads the stored line back into the panel, normalised.
    EXPECT_EQ(regras->Painel.VlTotal, "100,00");
    EXPECT_EQ(regras->Painel.VlIPI, "10,00");
    regras->Painel.VlTotal = QStringLiteral("150");
    regras->Painel.BC = QStringLiteral("150");
    EXPECT_TRUE(regras->IncluiItem());
    // Rewriting replaces the line instead of adding one, so the total becomes 150 + 300 = 450.
    EXPECT_EQ(itens.RecordCount(), 2);
    EXPECT_EQ(regras->Totais.produtos, dv("450"));
    // ...or removed, taking every total down by its values.
    painel("0", "1", "2", "21");
    {
        kv::ModalScript script;
        // Excluir is followed by a Sim confirmation before the line is removed.
        script.press("&Excluir").press("&Sim");
        EXPECT_EQ(regras->VerificaItemExistente(), kv::ItemExistente::Excluir);
    }
    EXPECT_EQ(itens.RecordCount(), 1);
    EXPECT_EQ(regras->Totais.produtos, dv("150"));
    // The freight left is 40 × 150 / 400 = 15, the corrected line's share.
    EXPECT_EQ(regras->Totais.frete, dv("15"));
    // The totals kept step by step must equal a full recount from the items.
    const kv::TotaisItensEntrada incrementais = regras->Totais;
    regras->TotalizaItens();
    EXPECT_EQ(regras->Totais.bcICMS, incrementais.bcICMS);
    EXPECT_EQ(regras->Totais.ipi, incrementais.ipi);
}

TEST_F(ItensEntradaTeste, APendingReturnLineAsksAndNoWritesNothing)
{
    entrada(3, 30);
    painel("100", "10");
    regras->Painel.QtdePend = QStringLiteral("4");
    // A return with 4 of the 10 units marked pending asks first; answering Não writes nothing.
    regras->Painel.CFOP = QStringLiteral("1202");
    kv::ModalScript script;
    script.press("&Não");
    EXPECT_FALSE(regras->IncluiItem());
    EXPECT_EQ(corpo(script.last()), "O produto ARROZ foi marcado como pendente, deseja continuar mesmo assim?");
    EXPECT_TRUE(itens.IsEmpty());
    EXPECT_EQ(regras->Totais.produtos, Decimal());
    // A return records no tax rule.
    EXPECT_EQ(noBanco("select count(*) from tribentr"), "0");
}

TEST_F(ItensEntradaTeste, LeavingTheValueSharesTheHeaderDiscountOnlyWithAProductsValue)
{
    entrada(1);
    cabecalho.FieldByName(QStringLiteral("nfvl"))->SetAsDecimal(dv("380"));
    cabecalho.FieldByName(QStringLiteral("nfvldesc"))->SetAsDecimal(dv("20"));
    cabecalho.FieldByName(QStringLiteral("nfvlpro"))->SetAsDecimal(dv("400"));
    painel("100");
    regras->Painel.Desc.clear();
    regras->SaiValorTotal();
    // The header discount is shared by value: 20 × 100 / 400 = 5,00.
    EXPECT_EQ(regras->Painel.Desc, "5,00");
    EXPECT_EQ(regras->Painel.VlDespForn, "2,00");
    // With no products value, no share is computed and Desc stays empty without an error.
    cabecalho.FieldByName(QStringLiteral("nfvlpro"))->SetAsDecimal(Decimal());
    regras->Painel.Desc.clear();
    EXPECT_NO_THROW(regras->SaiValorTotal());
    EXPECT_EQ(regras->Painel.Desc, "");
}

// Adds to the fixture a cached installments query and order 500 with one installment of 100 due
// 2026-07-01.
struct ValidacaoPedido : ItensEntradaTeste {
    TQuery parcelas;

    ValidacaoPedido()
    {
        parcelas.SetDatabase(&db);
        parcelas.SetCachedUpdates(true);
        parcelas.SQL.SetText(QStringLiteral("select cprpg.* from cprpg where cprpgcprcod = :0"));
        parcelas.Params[0].SetAsInteger(0);
        parcelas.Open();
        pedido(500);
        tdb.exec("insert into pcpg (pcpgpcempparcod, pcpgpccod, pcpgcod, pcpgvl, pcpgdtvenc) values "
                 "(10, 500, 1, 100, '2026-07-01')");
    }
    // Appends and posts an installment in the query's cache only.
    void parcela(int numero, const char *valor, const QDate &vencimento)
    {
        parcelas.Append();
        parcelas.FieldByName(QStringLiteral("cprpgcod"))->SetAsInteger(numero);
        parcelas.FieldByName(QStringLiteral("cprpgv"))->SetAsDecimal(dv(valor));
        parcelas.FieldByName(QStringLiteral("cprpgdvenc"))->SetAsDate(vencimento);
        parcelas.Post();
    }
};

// The order line has no multiplier: the lines below come in packs of one.
TEST_F(ValidacaoPedido, ALineDifferingOnlyInQuantityIsListedAndTheEntryAgrees)
{
    // Order operation 2 against order 500.
    entrada(2, 20, 500);
    painel("120", "12");
    regras->Painel.Mult = QStringLiteral("1");
    {
        kv::ModalScript script;
        script.press("&Sim");  // the quantity above the order
        ASSERT_TRUE(regras->IncluiItem());
    }
    parcela(1, "100", QDate(2026, 7, 5));
    // Quantity and due-date differences are listed, but the verdict is still that the entry
    // matches the order.
    EXPECT_TRUE(regras->ValidaEntradaPedido(&parcelas));
    EXPECT_EQ(regras->Validacao,
              (QStringList{"--* VALIDAÇÃO DA ENTRADA COM O PEDIDO DE COMPRA", "",
                           "* ARROZ: qtde de entrada (12) difere da qtde pedida (10)",
                           "* Parcela 1: dt venc de entrada (05/07/2026) difere da dt venc pedido (01/07/2026)", "",
                           "ENTRADA CONFERE COM PEDIDO DE COMPRA!"}));
}

TEST_F(ValidacaoPedido, PendenciesAreCountedAndTheUserDecides)
{
    entrada(2, 20, 500);
    // 90 for ten units is 9.00 a unit, below the 9.50 floor, so writing the line asks first.
    painel("90");
    regras->Painel.Mult = QStringLiteral("1");
    {
        kv::ModalScript script;
        script.press("&Sim");  // below the tolerance
        ASSERT_TRUE(regras->IncluiItem());
    }
    painel("50", "5", "2", "21");
    regras->Painel.Mult = QStringLiteral("1");
    {
        kv::ModalScript script;
        script.press("&Sim");  // not ordered
        ASSERT_TRUE(regras->IncluiItem());
    }
    parcela(1, "90", QDate(2026, 7, 1));
    parcela(2, "50", QDate(2026, 8, 1));
    bool mostrou = false;
    regras->MostraValidacao = [&mostrou] { mostrou = true; };
    // The same pendency question is asked each time; the result follows the answer, false for Não
    // and true for Sim.
    for (const char *resposta : {"&Não", "&Sim"}) {
        kv::ModalScript script;
        script.press(QString::fromUtf8(resposta));
        EXPECT_EQ(regras->ValidaEntradaPedido(&parcelas), QLatin1String(resposta) == QLatin1String("&Sim"));
        EXPECT_EQ(corpo(script.last()), "Há pendências na comparação entre o pedido e a nota fiscal. Deseja continuar "
                                        "com a entrada da nota fiscal?");
    }
    // MostraValidacao was called while the questions were asked.
    EXPECT_TRUE(mostrou);
    // Four pendencies: the rice value, the product not on the order, the first installment's value
    // and the installment not on the order.
    EXPECT_EQ(regras->Validacao,
              (QStringList{"--* VALIDAÇÃO DA ENTRADA COM O PEDIDO DE COMPRA", "",
                           "* ARROZ: valor de entrada (90,00) difere do valor pedido (100,00)",
                           "Produto FEIJAO lançado na NF mas não existente no Pedido.",
                           "* Parcela 1: valor de entrada (90,00) difere do valor pedido (100,00)",
                           "Parcela 2 lançado na NF mas não existente no Pedido.", "",
                           "ENTRADA PENDENTE! (4 pendência(s))"}));

    // An order item missing from the entry counts; without an order the
    // operation that requires one says so and stops.
    entrada(2, 20, 500);
    {
        kv::ModalScript script;
        script.press("&Não");
        EXPECT_FALSE(regras->ValidaEntradaPedido(nullptr));
    }
    EXPECT_TRUE(regras->Validacao.contains("Produto ARROZ lançado no Pedido mas não existente na Entrada."));
    entrada(2, 20);
    // When the operation requires an order and the header has none, the method throws EAbort with
    // a single line.
    EXPECT_THROW(regras->ValidaEntradaPedido(nullptr), EAbort);
    EXPECT_EQ(regras->Validacao, QStringList{"Essa operação exige informar o pedido de compra!"});
    // An operation without an order compares nothing.
    entrada(1);
    // Operation 1 has no order to compare, so it returns false and lists nothing.
    EXPECT_FALSE(regras->ValidaEntradaPedido(nullptr));
    EXPECT_TRUE(regras->Validacao.isEmpty());
}

// Rice ordered as 5 bales of 36 at 1.00 a pack (180.00), received in
// packs of 6: the listing asks the rule of the line on the panel, product
// units and the value per pack within the tolerances (5 % below, 10 %
// above), and shows the order's value of the units received.
TEST_F(ValidacaoPedido, TheListingComparesInProductUnitsAndValuesPerPack)
{
    // The order becomes 5 bales of 36, which is 180 packs at 1.00 a pack, 180.00 in all.
    tdb.exec("update pci set pciqtde = 5, pciuvemult = 36, pcivl = 36, pcivlun = 1 where pcipccod = 500");
    tdb.exec("update pcpg set pcpgvl = 180 where pcpgpccod = 500");
    const struct {
        const char *quantidade, *mult, *valor;
        QStringList linhas;  // between the title and the verdict
        bool confere;
    } casos[] = {
        {"30", "6", "180,00", {}, true},
        {"5", "36", "180,00", {}, true},
        {"30", "6", "185,40", {}, true},  // 1.03 a pack
        {"20", "6", "120,00", {"* ARROZ: qtde de entrada (120) difere da qtde pedida (180)"}, true},
        {"31", "6", "186,00", {"* ARROZ: qtde de entrada (186) difere da qtde pedida (180)"}, true},
        {"30", "6", "162,00", {"* ARROZ: valor de entrada (162,00) difere do valor pedido (180,00)"}, false},
        {"20", "6", "132,60", {"* ARROZ: qtde de entrada (120) difere da qtde pedida (180)",
                               "* ARROZ: valor de entrada (132,60) difere do valor pedido (120,00)"}, false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.quantidade) + " x " + c.mult + " for " + c.valor);
        entrada(2, 20, 500);
        painel(c.valor, c.quantidade);
        regras->Painel.Mult = QString::fromLatin1(c.mult);
        {
            kv::ModalScript script;
            // Two Sim answers cover any quantity or value questions that writing the line asks.
            script.press("&Sim").press("&Sim");
            ASSERT_TRUE(regras->IncluiItem());
        }
        // Reopening drops the installment appended by the previous case before this case adds its
        // own.
        parcelas.Close();
        parcelas.Open();
        parcela(1, "180", QDate(2026, 7, 1));
        kv::ModalScript script;
        // Não declines the pendency question in the cases that do not match; for the matching
        // cases no question is asked.
        script.press("&Não");
        EXPECT_EQ(regras->ValidaEntradaPedido(&parcelas), c.confere);
        QStringList esperado{"--* VALIDAÇÃO DA ENTRADA COM O PEDIDO DE COMPRA", ""};
        esperado << c.linhas << ""
                 << (c.confere ? QStringLiteral("ENTRADA CONFERE COM PEDIDO DE COMPRA!")
                               : QStringLiteral("ENTRADA PENDENTE! (1 pendência(s))"));
        EXPECT_EQ(regras->Validacao, esperado);
    }
}

} // namespace
