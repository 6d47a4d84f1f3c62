/*
 * Prints bank slips as fixed-width text lines on a SaidaImpressao, one page per instalment.
 * ImprimeBoletosCarregamento and ImprimeBoletosPedido only choose the invoices, through a
 * NotasBoletos condition. ImprimeBoletos lists the banks used by those invoices' open slip
 * instalments, picks a destination for each bank and calls ImprimeBoletosBanco. That function
 * queries the bank's instalments, opens the output, sends setup bytes when the output is a
 * printer, and passes the rows to ImprimeBoletosBancoMarcados. ImprimeBoletosBancoMarcados walks
 * the dataset and has one Boleto print each row in its bank's layout. Boleto reads only the
 * current row, so it depends on the dataset being positioned by that loop.
 */
#include "printing/BoletosTexto.h"

#include "core/Documentos.h"
#include "core/Extenso.h"
#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasTexto.h"
#include "core/SaidaImpressao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "printing/TextoImpressao.h"

#include <QDir>

#include <vector>

namespace kv {

namespace {

// Top line of the 104, 237 and 409 layouts.
const QString kPagavel = QStringLiteral("PAGAVEL EM QUALQUER AGENCIA ATE O VENCIMENTO");

// E and D call Alinha with the "e" and "d" modes and its last flag false; the layouts build most
// of their columns from them.
QString E(const QString &t, int n)
{
    return Alinha(t, n, QStringLiteral("e"), false);
}

QString D(const QString &t, int n)
{
    return Alinha(t, n, QStringLiteral("d"), false);
}

// Amounts of the instructions: cents, halves to even.
QString Centavos(const Decimal &v)
{
    // Half-even rounding: 3.005 becomes 3.00 and 3.015 becomes 3.02.
    return FormataValor(v.round(2, Rounding::HalfEven));
}

QString Multa(const Decimal &valor, const Decimal &fracao)
{
    // The fine is the amount times the fraction: 150.25 at 0.02 is 3.005, which prints as 3.00.
    return QStringLiteral("COBRAR R$ ") + Centavos(valor * fracao) + QStringLiteral(" DE MULTA APOS VENCIMENTO.");
}

// The daily interest of a monthly rate.
QString Mora(const Decimal &valor, const Decimal &taxaMensal)
{
    // The amount times the monthly rate is divided by 30 days and rounded to two places: 100.00 at
    // 0.06 is 6.00 a month, or 0.20 a day.
    return QStringLiteral("NAO DISPENSAR MORA DE R$ ")
           + FormataValor((valor * taxaMensal).divide(Decimal(30), 2, Rounding::HalfEven))
           + QStringLiteral(" POR DIA DE ATRASO.");
}

const QString kProtesto = QStringLiteral("PROTESTAR 5 (CINCO) DIAS APOS VENCIMENTO.");

// One slip of the current row of the dataset.
class Boleto
{
public:
    Boleto(SaidaImpressao &saida, TDataSet *dados) : m_saida(saida), m_dados(dados) {}

    // An unknown bank returns before the page advance, so its row leaves nothing in the output. A
    // known bank ends its slip with a page advance and a flush.
    void Imprime(int banco)
    {
        switch (banco) {
        case 1: banco1(); break;
        case 104: banco104(); break;
        case 237: banco237(); break;
        case 356: banco356(); break;
        case 399: banco399(); break;
        case 409: banco409(); break;
        default: return;
        }
        m_saida.AvancaPagina();
        m_saida.Descarrega();
    }

private:
    // The first four columns by position: due date, issue date, document,
    // amount.
    QString vencimento(const char *mascara = "dd/MM/yy") const
    {
        // These positions match the first four columns of ImprimeBoletosBanco's query (cprpgdvenc,
        // cprdlan, documento, cprpgv). Reordering that select changes what prints here.
        return m_dados->Fields()[0]->AsDateTime().toString(QString::fromLatin1(mascara));
    }
    QString emissao() const { return m_dados->Fields()[1]->AsDateTime().toString(QStringLiteral("dd/MM/yy")); }
    QString documento() const { return m_dados->Fields()[2]->AsString(); }
    Decimal valor() const { return m_dados->Fields()[3]->AsDecimal(); }
    // All other values are read by column name, so every layout needs those names in the dataset,
    // for example apelido and nfpvcarcod for 237 and 409.
    QString s(const char *campo) const { return m_dados->FieldByName(QString::fromLatin1(campo))->AsString(); }

    QString nome() const
    {
        return s("pardes") + QStringLiteral(" CNPJ/CPF: ") + FormataCNPJCPF(s("parcnpjcpf"));
    }
    QString endereco() const
    {
        return s("cliruacob") + u' ' + s("clibaicob") + u' ' + s("clicepcob") + u' ' + s("mundes") + u'-'
               + s("munufsigla");
    }
    void linha(const QString &t = QString()) { m_saida.ImprimeLinha(t); }
    void vazias(int n)
    {
        for (int i = 0; i < n; ++i)
            linha();
    }
    // Fine, interest and protest, left in 90.
    void instrucoes(const Decimal &taxaMensal)
    {
        // Every layout that calls this prints a 2% fine; only the monthly interest rate differs by
        // bank.
        linha(E(Multa(valor(), Decimal::fromString(u"0.02")), 90));
        linha(E(Mora(valor(), taxaMensal), 90));
        linha(E(kProtesto, 90));
    }
    // The instruction of the bank's row of `bol` (its twentieth column); an
    // empty line when the bank has no row.
    QString instrucaoBol(int banco) const
    {
        // The bank code is appended to the SQL as a number. RetornaValor's result is read as a
        // list; with fewer than twenty entries, value(19) is an empty QVariant and the line prints
        // blank.
        return RetornaValor(QStringLiteral("select * from bol where bolcodban=") + QString::number(banco))
            .toList()
            .value(19)
            .toString();
    }

    void banco1();
    void banco104();
    void banco237();
    void banco356();
    void banco399();
    void banco409();

    SaidaImpressao &m_saida;
    TDataSet *m_dados;
};

void Boleto::banco1()
{
    // Bank 1 takes its rates, protest days and free lines from the bol2 row with bolcod 1.
    auto bol2 = AbreConsulta(QStringLiteral("select * from bol2 where bolcod=1"));
    if (bol2->Eof()) {
        Mensagem(QStringLiteral("É necessário configurar o Layout Banco do Brasil."), 8);
        // Abort is called before any line of this slip is written.
        Abort();
    }
    auto c = [&bol2](const char *campo) { return bol2->FieldByName(QString::fromLatin1(campo)); };
    const Decimal multa = c("bolmulta")->AsDecimal();
    const Decimal juros = c("boljuros")->AsDecimal();
    const int dias = c("boldiasprot")->AsInteger();
    vazias(2);
    linha(D(vencimento(), 127));
    vazias(3);
    linha(E(emissao(), 32) + E(documento(), 20));
    vazias(1);
    linha(D(QStringLiteral("R$"), 41) + D(FormataValor(valor()), 86));
    vazias(2);
    // A positive fine or interest rate prints the computed instruction; zero or less prints the
    // configured free line instead. Protest days follow the same rule.
    linha(E(multa > Decimal() ? Multa(valor(), multa) : c("bollin1")->AsString(), 90));
    linha(E(juros > Decimal() ? Mora(valor(), juros) : c("bollin2")->AsString(), 90));
    // The day count is printed in digits through Zeros and in words through ValorPorExtenso,
    // upper-cased.
    linha(E(dias > 0 ? QStringLiteral("PROTESTAR COM ") + Zeros(dias, 2) + QStringLiteral(" (")
                           + ValorPorExtenso(false, Decimal(dias)).toUpper() + QStringLiteral(") DIAS APOS VENCIMENTO.")
                     : c("bollin3")->AsString(),
            90));
    linha(E(c("bollin4")->AsString(), 90));
    linha(E(c("bollin5")->AsString(), 90));
    linha(E(c("bollin6")->AsString(), 90));
    vazias(3);
    linha(nome());
    linha(endereco());
    vazias(1);
}

void Boleto::banco237()
{
    vazias(2);
    // Each layout's blank-line counts and widths place its values on the form's fields; changing
    // one count shifts everything below it on the page.
    linha(E(kPagavel, 100) + D(vencimento(), 25));
    vazias(3);
    linha(E(emissao(), 35) + E(documento(), 20) + D(QStringLiteral("N"), 10));
    vazias(1);
    linha(Replica(u' ', 37) + D(FormataValor(valor()), 88));
    vazias(3);
    // Bank 237 charges 8% a month; banks 104, 356, 399 and 409 use 6%.
    instrucoes(Decimal::fromString(u"0.08"));
    linha(QStringLiteral("NAO EFETUAR PAGAMENTO PARA RCAs."));
    linha(QStringLiteral("R.C.A.: ") + s("apelido") + u'-' + s("nfrcaparcod") + QStringLiteral(" Car: ")
          + s("nfpvcarcod"));
    vazias(4);
    linha(nome());
    linha(endereco());
    vazias(1);
}

void Boleto::banco104()
{
    vazias(1);
    linha(E(kPagavel, 100) + D(vencimento(), 27));
    vazias(3);
    linha(E(emissao(), 35) + E(documento(), 20) + D(QStringLiteral("N"), 10));
    vazias(1);
    linha(D(QStringLiteral("R$"), 37) + D(FormataValor(valor()), 90));
    vazias(3);
    instrucoes(Decimal::fromString(u"0.06"));
    linha(E(instrucaoBol(104), 90));
    vazias(5);
    linha(nome());
    linha(endereco());
    vazias(1);
}

void Boleto::banco409()
{
    linha(E(kPagavel, 100) + D(vencimento(), 27));
    vazias(4);
    linha(E(emissao(), 35) + E(documento(), 30) + D(QStringLiteral("N"), 10));
    vazias(1);
    linha(D(QStringLiteral("R$"), 43) + D(FormataValor(valor()), 84));
    vazias(3);
    instrucoes(Decimal::fromString(u"0.06"));
    linha(QStringLiteral("Carregamento: ") + s("nfpvcarcod"));
    linha(QStringLiteral(" R.C.A.: ") + s("nfrcaparcod") + u' ' + s("apelido"));
    linha(E(instrucaoBol(409), 90));
    vazias(4);
    linha(nome());
    linha(endereco());
    vazias(2);
}

void Boleto::banco356()
{
    // Bank 356 aligns its instructions with Alinha's flag set and a width of 96, unlike E.
    const auto instrucao = [](const QString &t) { return Alinha(t, 96, QStringLiteral("e"), true); };
    vazias(1);
    linha(Replica(u' ', 100) + D(vencimento("dd/MM/yyyy"), 27));
    vazias(4);
    linha(E(emissao(), 20) + E(documento(), 49) + Alinha(QStringLiteral("N"), 7, QStringLiteral("c"), false));
    vazias(1);
    linha(Replica(u' ', 100) + D(QStringLiteral("R$ ") + FormataValor(valor()), 28));
    vazias(1);
    linha(instrucao(Multa(valor(), Decimal::fromString(u"0.02"))));
    linha(instrucao(Mora(valor(), Decimal::fromString(u"0.06"))));
    linha(instrucao(kProtesto));
    vazias(7);
    // Here the payer name gets its own 82 columns instead of nome()'s fixed text.
    linha(E(s("pardes"), 82) + FormataCNPJCPF(s("parcnpjcpf")));
    linha(Alinha(endereco(), 127, QStringLiteral("e"), true));
    vazias(1);
}

void Boleto::banco399()
{
    vazias(2);
    linha(D(vencimento(), 132));
    vazias(4);
    linha(E(emissao(), 20) + E(documento(), 20));
    vazias(1);
    linha(Replica(u' ', 54) + D(FormataValor(valor()), 73));
    vazias(2);
    instrucoes(Decimal::fromString(u"0.06"));
    vazias(6);
    linha(nome());
    linha(endereco());
    vazias(2);
}

// The invoices whose slips print: a condition on `nf` naming them by the
// code bound as :0.
struct NotasBoletos {
    // condicao is spliced into the SQL text, and codigo is bound to its :0.
    QString condicao;
    int codigo = 0;
};

NotasBoletos notasDoCarregamento(int carregamento)
{
    return {QStringLiteral("nfpvcarcod=:0"), carregamento};
}

// The live invoices of an order, whether or not it went on a loading.
NotasBoletos notasDoPedido(int pedido)
{
    // An order's invoices are those holding any item of the order; invoices with status EX are
    // excluded.
    return {QStringLiteral("nfsta <> 'EX' and exists (select 1 from nfi where nfippcod=:0 and nfinfnum=nfnum and "
                           "nfinfserie=nfserie and nfinfparcod=nfparcod and nfinfempparcod=nfempparcod)"),
            pedido};
}

// The slips of one bank of the invoices, to its port.
void ImprimeBoletosBanco(const NotasBoletos &notas, int banco, const QString &porta)
{
    // The instalments are those of the current company's invoices, each
    // joined to its own receivable; a payer without billing city or an
    // invoice without representative still gets its slip.
    auto linhas = AbreConsulta(
        QStringLiteral(
            "select cprpgdvenc, cprdlan, cast(cprdocnum || '-' || cprdocserie || '/' || cprpgcod as varchar(20)) "
            "as documento, cprpgv, cprpgcprcod, cprpgcod, p.parcod, p.pardes, p.parcnpjcpf, cliruacob, clibaicob, "
            "clicepcob, mundes, munufsigla, tcban, nfpvcarcod, nfrcaparcod, r.parfan as apelido "
            "from nf join cpr on ") + notas.condicao + QStringLiteral(" and nfempparcod=:1 and cprdocnum=nfnum and "
            "cprdocserie=nfserie and cprparcod=nfparcod and cprempparcod=nfempparcod "
            "join cprpg on cprpgcprcod=cprcod and cprpgcprempparcod=cprempparcod and cprpgsta not in ('D','X') "
            "join tc on tcban=:2 and tctdoc='BO' and cprpgtccod=tccod "
            "join par p on p.parcod=cprparcod left join cli on cliparcod=p.parcod "
            "left join mun on muncod=climuncodcob left join par r on r.parcod=nfrcaparcod "
            "order by cprpgdvenc, p.parcod, cprpgcprcod, cprpgcod"),
        QVariantList{notas.codigo, CodigoEmpresa, banco});
    // The output gets both the port and a Boleto.txt path on the desktop; ParaArquivo tells
    // afterwards which one was opened.
    SaidaImpressao saida(porta, QDir(PastaDesktop()).filePath(QStringLiteral("Boleto.txt")));
    saida.Abre();
    if (!saida.ParaArquivo()) {
        // Setup sequences go only to a printer, each flushed on its own. The first needs the
        // explicit length 3 to keep its trailing NUL byte.
        for (const QByteArray &s : {QByteArray("\x1bx\x00", 3), QByteArray("\x1b!\x01"), QByteArray("\x1b\x0f"),
                                    QByteArray("\x1b\x30"), QByteArray("\x1b\x43\x20"), QByteArray("\x1bO")}) {
            saida.Escreve(s);
            saida.Descarrega();
        }
    }
    try {
        // With no mark column every row prints and the bank argument is unused; the query already
        // holds only bank :2.
        ImprimeBoletosBancoMarcados(saida, linhas.get(), QString(), 0);
    } catch (const EAbort &) {
        // The slips written so far stay in the output.
        saida.Fecha();
        // Fecha runs before the rethrow; exceptions of other types leave without it.
        throw;
    }
    saida.Fecha();
    // When the output is a file, it is opened for the user once written.
    if (saida.ParaArquivo())
        AbreArquivo(saida.NomeArquivo());
}

} // namespace

// The loop starts at First, so the dataset's position on entry does not matter; it ends with the
// dataset at Eof.
void ImprimeBoletosBancoMarcados(SaidaImpressao &saida, TDataSet *dados, const QString &colunaMarca, int banco)
{
    Boleto boleto(saida, dados);
    for (dados->First(); !dados->Eof(); dados->Next()) {
        const int bancoLinha = dados->FieldByName(QStringLiteral("tcban"))->AsInteger();
        // With a mark column, a row prints only when it is marked X and belongs to bank `banco`; a
        // row marked X for another bank is skipped.
        if (!colunaMarca.isEmpty()
            && (dados->FieldByName(colunaMarca)->AsString() != QLatin1String("X") || bancoLinha != banco))
            continue;
        // The layout follows the row's own tcban, not the banco argument.
        boleto.Imprime(bancoLinha);
    }
}

namespace {

void ImprimeBoletos(const NotasBoletos &notas, const QString &porta, bool pergunta)
{
    struct Banco {
        int codigo;
        QString descricao, impressora;
    };
    std::vector<Banco> bancos;
    {
        // The query gives one row per bank and description, each with the printer configured in
        // esi for that layout, slip type and company. The whole bank list is read before any
        // printing starts.
        auto q = AbreConsulta(
            QStringLiteral("select tcban,tcdes,(select esiimp from esi where esilay=tcban and esiserv=tctdoc and "
                           "esiempparcod=nfempparcod) as esiimp from nf join cpr on ") + notas.condicao +
                QStringLiteral(" and nfempparcod=:1 and cprdocnum=nfnum and cprdocserie=nfserie and cprparcod=nfparcod and "
                           "cprempparcod=nfempparcod join cprpg on cprpgcprcod=cprcod and "
                           "cprpgcprempparcod=cprempparcod and cprpgsta not in ('D','X') join tc on tctdoc='BO' and "
                           "cprpgtccod=tccod Group by tcban,tcdes,tctdoc,nfempparcod order by tcban,tcdes"),
            QVariantList{notas.codigo, CodigoEmpresa});
        for (; !q->Eof(); q->Next())
            bancos.push_back({q->FieldByName(QStringLiteral("tcban"))->AsInteger(),
                              q->FieldByName(QStringLiteral("tcdes"))->AsString(),
                              q->FieldByName(QStringLiteral("esiimp"))->AsString()});
    }
    // When there is nothing to print, the function ends quietly unless pergunta is set.
    if (bancos.empty()) {
        if (pergunta)
            Mensagem(QStringLiteral("Não existem parcelas a serem impressas!"), 4);
        return;
    }
    // Banks print in tcban order, each with its own query and its own output.
    for (const Banco &b : bancos) {
        if (pergunta)
            Mensagem(QStringLiteral("Coloque o Layout do \"") + b.descricao
                         + QStringLiteral("\" na impressora e clique \"OK\""),
                     8);
        // A given port takes priority over the bank's configured printer, which takes priority
        // over asking the user.
        QString destino = porta;
        if (destino.isEmpty())
            destino = b.impressora.trimmed();
        if (destino.isEmpty())
            destino = EscolhePortaImpressora();
        if (destino.isEmpty())
            continue; // the choice was cancelled: this bank is skipped
        ImprimeBoletosBanco(notas, b.codigo, destino);
    }
}

} // namespace

void ImprimeBoletosCarregamento(int carregamento, const QString &porta, bool pergunta)
{
    // Loading and order differ only in the invoice condition.
    ImprimeBoletos(notasDoCarregamento(carregamento), porta, pergunta);
}

void ImprimeBoletosPedido(int pedido, const QString &porta, bool pergunta)
{
    ImprimeBoletos(notasDoPedido(pedido), porta, pergunta);
}

} // namespace kv
