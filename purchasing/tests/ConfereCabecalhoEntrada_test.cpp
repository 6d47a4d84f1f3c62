// The goods entry's header check before a save, without a window: each
// refusal with the field it sends the user to, the questions on the exit
// date and what a declined question does, and the columns an accepted
// header gets.

#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "purchasing/entry/ConsultasEntrada.h"
#include "purchasing/entry/GravacaoEntrada.h"
#include "purchasing/tests/ApoioEntrada.h"
#include "purchasing/tests/ApoioGravacaoEntrada.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using C = kv::CampoCabecalhoEntrada;

// A purchase from Alimentos under operation 1 (managerial, with payables):
// one line of rice for 240.00, one instalment of 240.00, emitted and left on
// 15/06/2026; the check runs on the 16th.
struct Cabecalho {
    kv::test::EntradaCompleta e;
    TQuery despesas;
    QStringList perguntas, avisos;
    bool responde = true;
    kv::CabecalhoParaGravar c;

    // TotalParcelas matches the header's 240; the "short" case lowers it to 200.
    explicit Cabecalho(TDatabase *db) : e(db)
    {
        despesas.SetDatabase(db);
        // Logs the question and returns whatever responde holds at that moment.
        despesas.SetCachedUpdates(true);
        despesas.SQL.SetText(kv::SQLDadosEntrada(QStringLiteral("QueryNFOD")));
        for (int i = 0; i < 4; ++i)
            despesas.Params[i].SetAsInteger(0);
        despesas.Params[1].SetAsString(QString());
        despesas.Open();
        const QDateTime emissao(QDate(2026, 6, 15), QTime(10, 30));
        kv::test::EntradaCompleta::linha(
            e.nota, {{"nfempparcod", 10}, {"nfparcod", 20}, {"nfnum", 4321}, {"nfserie", "1"}, {"nfopnfcod", 1},
                     {"nftipofrete", "C"}, {"nfcadhorario", emissao}, {"nfcadusuparcod", 101},
                     {"nfdtemi", emissao}, {"nfdtsai", emissao}, {"nfvlpro", 240}, {"nfvl", 240}});
        kv::test::EntradaCompleta::linha(e.itens, {{"nfiprocod", 1}, {"nfiuvecod", 11}, {"nfiuveun", "FD"},
                                                   {"nfiqtde", 10}, {"nfiuvemult", 6}, {"nfivl", 240}});
        kv::test::EntradaCompleta::linha(e.parcelas,
                                         {{"cprpgcod", 1}, {"cprpgtccod", 1}, {"cprpgv", 240},
                                          {"cprpgdvenc", QDate(2026, 7, 15)}});
        e.nota.Edit();
        c.Nota = &e.nota;
        c.Itens = &e.itens;
        c.Despesas = &despesas;
        c.NFE = &e.nfe;
        // Zeroing every stored purchase cost keeps the cost check out of the refusals below.
        c.Parcelas = &e.parcelas;
        c.FonteNota = &e.fonteNota;
        c.FonteItens = &e.fonteItens;
        CarregaOperacao(1, c.Operacao);
        // Each case changes one thing and expects its message and the field the user is sent to.
        // C::Nenhum means no field.
        c.Empresa = 10;
        c.CentroCusto = QStringLiteral("5");
        c.Conta = QStringLiteral("2");
        c.Modelo = QStringLiteral("01");
        c.TotalParcelas = kv::Decimal(240);
        c.Agora = QDateTime(QDate(2026, 6, 16), QTime(9, 0));
        c.Aviso = [this](const QString &t) { avisos << t; };
        c.Confirma = [this](const QString &t) {
            perguntas << t;
            return responde;
        };
    }
    void define(const char *nome, const QVariant &valor)
    {
        e.nota.FieldByName(QString::fromLatin1(nome))->SetValue(valor);
    }
    // A product code of 0 counts as a line without product.
    QString campo(const char *nome) const
    {
        return e.nota.FieldByName(QString::fromLatin1(nome))->AsString().trimmed();
    }
    QString valor(const char *nome) const
    {
        // The exit on 14/06 08:00 falls before the emission on 15/06 10:30.
        return e.nota.FieldByName(QString::fromLatin1(nome))->AsDecimal().toString(2);
    }
};

// No stored purchase cost: the cost difference never refuses here.
struct CabecalhoEntrada : ::testing::Test, kv::test::BancoEntrada {
    CabecalhoEntrada() { tdb.exec("update est set estcustocompra = 0"); }
};

TEST_F(CabecalhoEntrada, EachRefusalNamesTheFieldToCorrectAndFillsNoKey)
{
    const struct {
        const char *caso;
        std::function<void(Cabecalho &)> muda;
        // A fresh header for each case, so changes do not build up.
        const char *mensagem;
        C campo;
    } casos[] = {
        {"no operation", [](Cabecalho &t) { t.define("nfopnfcod", QVariant()); },
         "Informe a operação da nota fiscal.", C::Operacao},
        {"no partner", [](Cabecalho &t) { t.define("nfparcod", QVariant()); },
         "Informe o Parceiro da nota fiscal.", C::Parceiro},
        {"no cost centre", [](Cabecalho &t) { t.c.CentroCusto = QStringLiteral("  "); },
         "Informe o Centro de Custo.", C::CentroCusto},
        {"no account", [](Cabecalho &t) { t.c.Conta.clear(); }, "Informe a Conta Gerencial.", C::Conta},
        {"a line without product",
         [](Cabecalho &t) {
             t.e.itens.Edit();
             t.e.itens.FieldByName(QStringLiteral("nfiprocod"))->SetValue(0);
             t.e.itens.Post();
         },
         "Há item sem produto na nota: corrija-o antes de gravar.", C::Itens},
        {"emitted after it left",
         [](Cabecalho &t) { t.define("nfdtsai", QDateTime(QDate(2026, 6, 14), QTime(8, 0))); },
         "Data de emissão não pode ser posterior à data de saída.", C::Nenhum},
        {"emitted after today",
         [](Cabecalho &t) { t.c.Agora = QDateTime(QDate(2026, 6, 14), QTime(8, 0)); },
         "Data de emissão não pode ser posterior à data atual.", C::Nenhum},
        {"payables without instalments", [](Cabecalho &t) { t.e.parcelas.Delete(); },
         "Informe as condições de pagamento.", C::Nenhum},
        {"instalments short of the value", [](Cabecalho &t) { t.c.TotalParcelas = kv::Decimal(200); },
         kv::MensagemSomaParcelas, C::Nenhum},
        {"a managerial entry without freight type", [](Cabecalho &t) { t.define("nftipofrete", QVariant()); },
         "Informe o tipo de Frete", C::Nenhum},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caso);
        Cabecalho t(&db);
        caso.muda(t);
        try {
            // 7 days asks nothing. 8 and 10 days ask the seven-day question. 11 days asks the
            // ten-day one. Each case is tried with both answers.
            kv::ConfereCabecalhoEntrada(t.c);
            ADD_FAILURE() << "accepted";
        } catch (const kv::ERecusaCabecalhoEntrada &r) {
            EXPECT_EQ(r.Message(), QString::fromUtf8(caso.mensagem));
            EXPECT_EQ(r.Campo(), caso.campo);
        }
        EXPECT_EQ(t.campo("nfcod"), "") << "no code drawn for a refused header";
    }
}

TEST_F(CabecalhoEntrada, AReturnFromACustomerWantsTheReturnedInvoice)
{
    Cabecalho t(&db);
    auto &c = t.c;
    const auto define = [&t](const char *nome, const QVariant &v) { t.define(nome, v); };
    define("nfopnfcod", 3);
    CarregaOperacao(3, c.Operacao);
    // Exactly one question, or none.
    c.TotalParcelas = kv::Decimal();
    define("nfrcaparcod", 30);
    const struct {
        const char *caso;
        QVariant numero, serie, motivo;
        C campo;
    } casos[] = {
        {"no number", QVariant(), "1", 1, C::NumeroDevolucao},
        {"no series", 77, QVariant(), 1, C::SerieDevolucao},
        {"no reason", 77, "1", QVariant(), C::MotivoDevolucao},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caso);
        define("nfdevolnum", caso.numero);
        define("nfdevolserie", caso.serie);
        define("nfmotivdevolnfcod", caso.motivo);
        try {
            kv::ConfereCabecalhoEntrada(c);
            ADD_FAILURE() << "accepted";
        } catch (const kv::ERecusaCabecalhoEntrada &r) {
            EXPECT_EQ(r.Campo(), caso.campo) << r.Message().toStdString();
        }
    }
}

TEST_F(CabecalhoEntrada, ALateExitDateAsksOnceAndANoStopsTheSaveQuietly)
{
    const struct {
        int dias;
        const char *pergunta;
    } casos[] = {
        {7, nullptr},
        {8, "A data de saída pode estar errada. Ela supera em 7(sete) dias a data de emissão. Deseja continuar?"},
        {10, "A data de saída pode estar errada. Ela supera em 7(sete) dias a data de emissão. Deseja continuar?"},
        {11, "A data de saída não pode exceder em mais de dez dias a data de emissão! Deseja lançar mesmo assim?"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.dias);
        for (const bool sim : {false, true}) {
            Cabecalho t(&db);
            // Reused by lista: closed and reopened on each call.
            t.responde = sim;
            const QDateTime emissao(QDate(2026, 6, 1), QTime(10, 0));
            // Forces company 10, so 505 never appears. Builds the SQL with its values, opens it,
            // and joins the codes with spaces in the query's order.
            t.define("nfdtemi", emissao);
            t.define("nfdtsai", emissao.addDays(caso.dias));
            if (caso.pergunta && !sim) {
                EXPECT_THROW(kv::ConfereCabecalhoEntrada(t.c), EAbort);
                EXPECT_EQ(t.campo("nfcod"), "");
            } else {
                EXPECT_NO_THROW(kv::ConfereCabecalhoEntrada(t.c));
            }
            EXPECT_EQ(t.perguntas, caso.pergunta ? QStringList{QString::fromUtf8(caso.pergunta)} : QStringList{});
        }
    }
}

TEST_F(CabecalhoEntrada, AnAcceptedHeaderGetsItsStatusKindModelAndANewCode)
{
    Cabecalho t(&db);
    kv::ConfereCabecalhoEntrada(t.c);
    EXPECT_EQ(t.campo("nfsta"), "NA");
    EXPECT_EQ(t.campo("nfespecie"), "NF");
    EXPECT_EQ(t.campo("nfmodelo"), "01");
    EXPECT_EQ(t.campo("nftipoemissao"), "T");
    EXPECT_GT(t.e.nota.FieldByName(QStringLiteral("nfcod"))->AsInteger(), 0);
    // De and ate on the same day still take the orders made at 00:05 and 23:59.
    EXPECT_TRUE(t.perguntas.isEmpty());
    EXPECT_TRUE(t.avisos.isEmpty());
}

TEST_F(CabecalhoEntrada, AStockAdjustmentTakesItsValuesFromItsLines)
{
    Cabecalho t(&db);
    kv::test::EntradaCompleta::linha(t.e.itens, {{"nfiprocod", 1}, {"nfiuvecod", 12}, {"nfiuveun", "PC"},
                                                 {"nfiqtde", 3}, {"nfiuvemult", 1},
                                                 {"nfivl", kv::Decimal::fromString(u"15.35").toVariant()}});
    // Product 1 is only on 501's line.
    t.define("nfvlfrete", 9);
    // Inclusive: 501 at exactly 100 and 502 at 150.
    const QDateTime agora(QDate(2026, 6, 20), QTime(14, 5));
    kv::PreparaAjusteEntrada(t.e.nota, t.e.itens, agora);
    EXPECT_EQ(t.campo("nfserie"), "AJ");
    EXPECT_EQ(t.e.nota.FieldByName(QStringLiteral("nfdtemi"))->AsDateTime(), agora);
    EXPECT_EQ(t.e.nota.FieldByName(QStringLiteral("nfdtsai"))->AsDateTime(), agora);
    // Below 100: 504 at 80 and 503 at 40.
    EXPECT_EQ(t.valor("nfvlpro"), "255.35");
    EXPECT_EQ(t.valor("nfvl"), "255.35");
    EXPECT_EQ(t.valor("nfvlfrete"), "0.00");
}

} // namespace
