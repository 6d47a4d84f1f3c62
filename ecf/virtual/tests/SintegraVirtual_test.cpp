// The software printer's Sintegra records: the day its Z closes written as
// a printer's Sintegra file gives it, a Z refused and taken again, and the
// file of a period.
#include "ApoioVirtual.h"

#include <map>

using kv::Decimal;

namespace kv::test {
namespace {

Decimal dec(const char *t) { return Decimal::fromString(QString::fromLatin1(t)); }

QStringList linhasDe(const QString &arquivo)
{
    return lerArquivo(arquivo).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

QStringList doTipo(const QStringList &linhas, const char *tipo)
{
    QStringList r;
    for (const QString &l : linhas)
        if (l.startsWith(QLatin1String(tipo)))
            r << l;
    return r;
}

// 1-based columns, as the layout gives them.
QString campo(const QString &l, int de, int ate) { return l.mid(de - 1, ate - de + 1); }

struct SintegraVirtual : VirtualFixture {
    void vende(const char *codigo, const char *aliquota, const char *qtd, const char *preco)
    {
        driver().VendeItem(QString::fromLatin1(codigo), QStringLiteral("PRODUTO"), QString::fromLatin1(aliquota),
                           dec(qtd), dec(preco), Decimal(), QStringLiteral("UN"), QStringLiteral("%"),
                           QStringLiteral("D"), 0);
    }
    void fecha(const char *desconto = "0")
    {
        driver().SubtotalizaCupom(Decimal() - dec(desconto), QString());
        driver().EfetuaPagamento(QStringLiteral("01"), driver().Subtotal() - driver().TotalPago(), QString(), false,
                                 0);
        driver().FechaCupom(QString(), 0);
    }
    // A day: 100,00 at 18 % and 20,00 under substitution with 5,00 off the
    // subtotal, an exempt 51,00, 10,00 not taxed and a service of 6,00 in
    // the first coupon; a coupon of 30,00 cancelled after closing; an item
    // of 8,00 cancelled in the third coupon, which sells 2,00 more under
    // substitution.
    void diaDeVendas()
    {
        driver().ProgramaAliquota(Decimal(18), u'T', QString());  // index 07
        driver().AbreCupom();
        vende("505", "07", "2", "50");
        vende("506", "F1", "1", "20");
        vende("507", "I1", "1", "51");
        vende("501", "N1", "1", "10");
        vende("900", "FS1", "1", "6");
        fecha("5");
        driver().AbreCupom();
        vende("505", "07", "1", "30");
        fecha();
        driver().CancelaCupom(0);
        driver().AbreCupom();
        vende("505", "07", "1", "8");
        driver().CancelaItemVendido(1);
        vende("506", "F1", "1", "2");
        fecha();
    }
};

TEST_F(SintegraVirtual, TheZWritesItsDayAsAPrintersFileAndThe60AAddUpToTheGrossSale)
{
    ativa();
    diaDeVendas();
    const Decimal vendaBruta = driver().VendaBruta();
    driver().ReducaoZ(agora);

    const QStringList linhas = linhasDe(driver().NomeArqSintegra());
    ASSERT_FALSE(linhas.isEmpty());
    for (const QString &l : linhas)
        EXPECT_EQ(l.size(), 126) << l.toStdString();
    const QString serie = driver().NumSerie().trimmed().leftJustified(20, u' ');

    // 60M: the day, the printer, the first and last documents (the Z is the
    // fifth), the Z counter, the restart counter and the totals.
    const QStringList m = doTipo(linhas, "60M");
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(campo(m[0], 1, 31), QStringLiteral("60M20260310") + serie);
    EXPECT_EQ(campo(m[0], 32, 57), QStringLiteral("0012D000001000005000001001"));
    EXPECT_EQ(campo(m[0], 58, 73).toLongLong(), vendaBruta.multiply(Decimal(100)).toInt64());
    EXPECT_EQ(vendaBruta, dec("227.00"));

    // 60A: each totaliser by its code, never a rate the day had not; they
    // add up to the gross sale.
    std::map<QString, QString> totais;
    qint64 soma = 0;
    for (const QString &l : doTipo(linhas, "60A")) {
        EXPECT_EQ(campo(l, 1, 31), QStringLiteral("60A20260310") + serie);
        totais[campo(l, 32, 35)] = campo(l, 36, 47);
        soma += campo(l, 36, 47).toLongLong();
    }
    // The subtotal discount goes by rate, the rest on the largest entry.
    const std::map<QString, QString> esperados{
        {"1800", "000000009731"}, {"F   ", "000000002147"}, {"I   ", "000000004964"}, {"N   ", "000000000974"},
        {"ISS ", "000000000584"}, {"CANC", "000000003800"}, {"DESC", "000000000500"}};
    EXPECT_EQ(totais, esperados);
    EXPECT_EQ(soma, campo(m[0], 58, 73).toLongLong());

    // 60D: what was sold, by product and situation; ICMS only at a rate.
    std::map<QString, QString> produtos;
    for (const QString &l : doTipo(linhas, "60D"))
        produtos[campo(l, 32, 45).trimmed()] = campo(l, 46, 107);
    const std::map<QString, QString> resumos{
        {"501", "0000000001000" "0000000000001000" "0000000000000000" "N   " "0000000000000"},
        {"505", "0000000002000" "0000000000010000" "0000000000010000" "1800" "0000000001800"},
        {"506", "0000000002000" "0000000000002200" "0000000000000000" "F   " "0000000000000"},
        {"507", "0000000001000" "0000000000005100" "0000000000000000" "I   " "0000000000000"},
        {"900", "0000000001000" "0000000000000600" "0000000000000000" "ISS " "0000000000000"}};
    EXPECT_EQ(produtos, resumos);

    // 60I: every item sold, those of the cancelled coupon as CANC.
    QStringList itens;
    for (const QString &l : doTipo(linhas, "60I"))
        itens << campo(l, 32, 56).trimmed() + u' ' + campo(l, 95, 110);
    EXPECT_EQ(itens, (QStringList{"2D000001001505 1800000000001800", "2D000001002506 F   000000000000",
                                  "2D000001003507 I   000000000000", "2D000001004501 N   000000000000",
                                  "2D000001005900 ISS 000000000000", "2D000002001505 CANC000000000000",
                                  "2D000004002506 F   000000000000"}));
}

TEST_F(SintegraVirtual, AZRefusedAfterItsRecordsWritesThemOnceWhenTakenAgain)
{
    ativa();
    driver().AbreCupom();
    vende("506", "F1", "1", "4");
    fecha();
    const QString arquivoDia = driver().NomeArqSintegra();
    bool falha = true;
    driver().AntesDeSubstituirArquivo = [&] {
        if (falha)
            throw ERURoECFErro(QStringLiteral("disco cheio"));
    };
    EXPECT_EQ(mensagemDe([&] { driver().ReducaoZ(agora); }), QStringLiteral("disco cheio"));
    falha = false;
    EXPECT_EQ(driver().Estado(), estLivre);
    EXPECT_EQ(doTipo(linhasDe(arquivoDia), "60M").size(), 1);
    // More sold after the refusal is in the day the Z takes.
    driver().AbreCupom();
    vende("506", "F1", "1", "6");
    fecha();
    driver().ReducaoZ(agora);
    const QStringList linhas = linhasDe(arquivoDia);
    EXPECT_EQ(doTipo(linhas, "60M").size(), 1);
    EXPECT_EQ(doTipo(linhas, "60A"), QStringList{QStringLiteral("60A20260310") +
                                                 driver().NumSerie().trimmed().leftJustified(20, u' ') +
                                                 QStringLiteral("F   000000001000").leftJustified(95, u' ')});
    EXPECT_EQ(doTipo(linhas, "60I").size(), 2);
}

// The records the Z writes go through the checked writer: a product code
// one character past its field, a counter past its digits or the serial
// number left empty refuses the Z naming the record, the document and the
// field, with nothing written (the layout's fields were cut or padded by
// hand, so a longer code or counter lost its digits).
TEST_F(SintegraVirtual, AFieldOffItsLayoutRefusesTheZAndWritesNothing)
{
    const QString doDia = QStringLiteral("Registro 60M, dia 10/03/2026, campo ");
    const struct {
        const char *nome;
        const char *codigo;
        std::function<void(TRURoECFVirtualClass &)> prepara;
        QString mensagem; // %1: the coupon's COO
    } casos[] = {
        {"60I: a product code one character too long", "123456789012345", [](TRURoECFVirtualClass &) {},
         QStringLiteral("Registro 60I, cupom %1, item 1, campo \"Código do Produto\": o valor \"123456789012345\" "
                        "não cabe em 14 posições.")},
        {"60M: the restart counter past its three digits", "505", [](TRURoECFVirtualClass &d) { d.fpNumCRO = 1000; },
         doDia + QStringLiteral("\"CRO\": o valor 1000 não cabe em 3 posições.")},
        {"60M: the last COO past its six digits", "505", [](TRURoECFVirtualClass &d) { d.fpNumCupom = 999999; },
         doDia + QStringLiteral("\"COO Final\": o valor 1000000 não cabe em 6 posições.")},
        {"60M: the serial number empty", "505", [](TRURoECFVirtualClass &d) { d.fpNumSerie.clear(); },
         doDia + QStringLiteral("\"Número de Série\": está vazio, e o leiaute o exige.")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        // A new memory for each case: the one before was left with its day open.
        QFile::remove(arquivo());
        ativa();
        driver().AbreCupom();
        const int coo = driver().NumCupom().toInt();
        vende(c.codigo, "F1", "1", "4");
        fecha();
        c.prepara(driver());
        EXPECT_EQ(mensagemDe([&] { driver().ReducaoZ(agora); }).toStdString(),
                  (c.mensagem.contains(QLatin1String("%1")) ? c.mensagem.arg(coo) : c.mensagem).toStdString());
        EXPECT_EQ(driver().Estado(), estLivre);
        EXPECT_FALSE(QFile::exists(driver().NomeArqSintegra()));
    }
}

TEST_F(SintegraVirtual, ThePeriodsFileHasTheDaysOfItsZAndRefusesAnythingElse)
{
    ativa();
    driver().AbreCupom();
    vende("506", "F1", "1", "4");
    fecha();
    driver().ReducaoZ(agora);
    // The next day opens with its reading and closes with its Z.
    agora = agora.addDays(1);
    EXPECT_EQ(driver().Estado(), estRequerX);
    driver().LeituraX();
    driver().AbreCupom();
    vende("507", "I1", "1", "3");
    fecha();
    driver().ReducaoZ(agora);

    const QString saida = pasta.filePath(QStringLiteral("SINTEGRA.TXT"));
    driver().ArquivoMFD_DLL(QDateTime(QDate(2026, 3, 11), QTime(0, 0)), QDateTime(QDate(2026, 3, 31), QTime(0, 0)), saida,
                            {}, 7);
    QStringList dias;
    for (const QString &l : doTipo(linhasDe(saida), "60M"))
        dias << campo(l, 4, 11) + u' ' + campo(l, 37, 54);
    EXPECT_EQ(dias, QStringList{QStringLiteral("20260311 000003000005000002")});
    EXPECT_EQ(doTipo(linhasDe(saida), "60I").size(), 1);

    EXPECT_EQ(mensagemDe([&] {
                  driver().ArquivoMFD_DLL(QDateTime(QDate(2026, 2, 1), QTime(0, 0)),
                                          QDateTime(QDate(2026, 2, 28), QTime(0, 0)), saida, {}, 7);
              }),
              QStringLiteral("A impressora ECFVirtual não tem redução Z de 01/02/2026 a 28/02/2026: não há registros do "
                             "Sintegra a gerar."));
    EXPECT_EQ(mensagemDe([&] {
                  driver().ArquivoMFD_DLL(QDateTime(QDate(2026, 3, 1), QTime(0, 0)),
                                          QDateTime(QDate(2026, 3, 31), QTime(0, 0)), saida, {}, 8);
              }),
              QStringLiteral("A impressora ECFVirtual gera somente o arquivo do Sintegra (finalidade 7), a partir das "
                             "suas reduções Z."));
}

} // namespace
} // namespace kv::test
