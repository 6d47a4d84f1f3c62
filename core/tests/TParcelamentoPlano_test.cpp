// The instalments of a payment plan from the server's moment: the split in
// cents, the days of the condition, the company's working-day rules and a
// condition that is not a list of days.

#include "core/TParcelamentoPlano.h"

#include "core/GanchosFaturamento.h"
#include "core/Sessao.h"

#include "core/tests/ApoioSessao.h"
#include "platform/util/BaseException.h"
#include "tests/support/RelogioServidor.h"

namespace {

class ParcelamentoPlano : public kv::test::SessaoTest
{
protected:
    ParcelamentoPlano()
    {
        // A Friday morning.
        kv::test::FixaRelogio(tdb, QStringLiteral("2026-06-12 10:30:00-03"));
        tdb.exec(R"(insert into plpg (plpgcod, plpgcondicao) values
                      (1, '30;60;90'), (2, '30'), (3, '30;'), (4, '1'), (5, '30;X'), (6, ''), (7, '1;3'))");
    }
    ~ParcelamentoPlano() override
    {
        kv::DiasAdicionaisVencimento = 0;
        ParcelaDiaSemana = ParcelaFeriado = false;
    }

    static QString lista(const TParcelamentoPlano &p)
    {
        QStringList s;
        for (const TParcela &x : p.Parcelas)
            s << QStringLiteral("%1 %2 %3").arg(x.Numero).arg(x.Vencimento.toString(u"dd/MM HH:mm"),
                                                               x.Valor.format(u"#,##0.00"));
        return s.join(u"; ");
    }
};

TEST_F(ParcelamentoPlano, TheTotalSplitInCentsOverTheDaysOfThePlan)
{
    const struct {
        int plano;
        const char *total;
        const char *parcelas;
    } casos[] = {
        {1, "100", "1 12/07 10:30 33,34; 2 11/08 10:30 33,33; 3 10/09 10:30 33,33"},
        {1, "0,01", "1 12/07 10:30 0,01; 2 11/08 10:30 0,00; 3 10/09 10:30 0,00"},
        // With or without the final ';', one instalment takes everything.
        {2, "250,75", "1 12/07 10:30 250,75"},
        {3, "250,75", "1 12/07 10:30 250,75"},
        // No days (an unknown plan has none): no instalment.
        {6, "100", ""},
        {99, "100", ""},
    };
    for (const auto &c : casos) {
        const TParcelamentoPlano p(c.plano, kv::Decimal::fromString(QString::fromLatin1(c.total).replace(u',', u'.')));
        EXPECT_EQ(lista(p), QString::fromLatin1(c.parcelas)) << c.plano << ' ' << c.total;
        EXPECT_EQ(p.DataBase, QDateTime(QDate(2026, 6, 12), QTime(10, 30)));
        EXPECT_EQ(int(p.Parcelas.size()), p.Quantidade);
    }
    EXPECT_EQ(TParcelamentoPlano(2, kv::Decimal(1)).Condicao, "30;");
}

TEST_F(ParcelamentoPlano, WorkingDaysHolidaysAndTheInvoicingsExtraDays)
{
    // 13/06 is a Saturday; 15/06 a holiday of the year's calendar.
    tdb.exec("insert into feriados values (nextval('seq_feriados'), 'FIXO', 'S', '15', '6', null)");
    const struct {
        bool diaSemana, feriado;
        int adicionais;
        const char *parcelas;
    } casos[] = {
        {false, false, 0, "1 13/06 10:30 5,00; 2 15/06 10:30 5,00"},
        // Holidays alone move nothing: they only count on working days.
        {false, true, 0, "1 13/06 10:30 5,00; 2 15/06 10:30 5,00"},
        {true, false, 0, "1 15/06 10:30 5,00; 2 15/06 10:30 5,00"},
        {true, true, 0, "1 16/06 10:30 5,00; 2 16/06 10:30 5,00"},
        {true, true, 2, "1 16/06 10:30 5,00; 2 17/06 10:30 5,00"},
    };
    for (const auto &c : casos) {
        ParcelaDiaSemana = c.diaSemana;
        ParcelaFeriado = c.feriado;
        kv::DiasAdicionaisVencimento = c.adicionais;
        const TParcelamentoPlano p(7, kv::Decimal(10));
        EXPECT_EQ(lista(p), QString::fromLatin1(c.parcelas)) << c.diaSemana << c.feriado << c.adicionais;
        EXPECT_EQ(p.DiaUtil, c.diaSemana);
    }
}

TEST_F(ParcelamentoPlano, ADayThatIsNoWholeNumberRaises)
{
    // The error names the item, so the register's user finds it.
    try {
        TParcelamentoPlano(5, kv::Decimal(100));
        ADD_FAILURE() << "no error";
    } catch (const kv::EConvertError &e) {
        EXPECT_TRUE(e.message().contains(u"'X'")) << e.message().toStdString();
    }
}

} // namespace
