/*
 * Writes two fixed-width text listings. LivroInventario lists each product in stock on a date: the
 * quantity is posted entries minus exits up to that day, the unit value is reduced by the ICMS
 * rate of the company's last purchase, and a grand total follows, optionally without the product
 * lines. LivroRessarcimento lists each product's reimbursement value, for all products or only
 * those with a positive value, together with the date of the run. Both load company data in
 * Prepara and query their products in Corpo, while Cabecalho draws a grid whose widths the body
 * rows must match: 131 characters for the inventory and 135 for the reimbursement list.
 */
#include "fiscal/books/LivroInventario.h"

#include "core/Documentos.h"
#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "fiscal/files/ConsultaFiscal.h"
#include "platform/db/TQuery.h"

namespace kv::fiscal {

namespace {

QString Quadro(int n)
{
    // Puts n dashes between two bars, so the line is n + 2 characters wide.
    return QLatin1Char('|') + Replica(QLatin1Char('-'), n) + QLatin1Char('|');
}

QString Folha(int pagina)
{
    // The page number is zero-filled to six digits: page 7 gives "Folha : 000007".
    return QStringLiteral("Folha : ") + QStringLiteral("%1").arg(pagina, 6, 10, QLatin1Char('0'));
}

// The stock of each product counted from entries and exits up to the date.
// The posting moment is compared in full (nfcadhorario: day and time, kept
// for invoices of either family), so an invoice posted on the stock date
// after midnight is not counted; nfdlan holds the day alone for some.
QString ConsultaMovimento(const char *natureza, const char *coluna, const char *parametro)
{
    // Each call adds one left join named after its column. For example, "E" with "qtdeentrada"
    // gives a subquery mqtdeentrada that sums quantity times the unit multiplier per product and
    // company. Products with no movement still appear, with no sum. Only operations of status C or
    // GC that are not of type AJ count, and only invoices not marked EX. The placeholder is pasted
    // in as text, so each call needs its own parameter name.
    return QStringLiteral("left join (select nfipprocod,sum(nfiqtde*nfipuvemult) as %2,nfinfempparcod from nfi join nf "
                          "on nfinfnum=nfnum and nfinfserie=nfserie and nfinfparcod=nfparcod and "
                          "nfinfempparcod=nfempparcod join opnf on nfopnfcod=opnfcod and opnfnat='%1' and "
                          "opnftopnfcod <> 'AJ' and opnfsta in ('C','GC') where nfcadhorario <=%3 and nfsta<>'EX' "
                          "group by nfipprocod,nfinfempparcod) as m%2 on estprocod=m%2.nfipprocod and "
                          "estempparcod=m%2.nfinfempparcod ")
        .arg(QLatin1String(natureza), QLatin1String(coluna), QLatin1String(parametro));
}

} // namespace

// The file is named after the stock date in dd-MM-yyyy form.
LivroInventario::LivroInventario(int empresa, const QDate &data, bool somenteTotal)
    : LivroTexto({QStringLiteral("LFInventario") + data.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(".txt"),
                  80, QStringLiteral(" "), 131}),
      m_empresa(empresa), m_data(data), m_somenteTotal(somenteTotal)
{
}

QList<ProdutoInventario> LivroInventario::Produtos(int empresa, const QDate &data)
{
    const QString sql =
        QStringLiteral("select procod, cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) as des,qtdeentrada,"
                       "qtdesaida,estcre,prounem as un from est join pro on estempparcod=:0 and estprocod=procod "
                       "join seg on prosegcod=segcod join marcas on promarcascod=marcascod join sseg on "
                       "prossegcod=ssegcod ")
        + ConsultaMovimento("E", "qtdeentrada", ":1") + ConsultaMovimento("S", "qtdesaida", ":2")
        + QStringLiteral("order by des");
    // An invoice posted on the stock date after midnight is not counted.
    const QString dia = InicioPeriodo(data);
    // The same day bound fills both :1 and :2, once for each movement join, while :0 is the
    // company.
    auto q = AbreConsulta(sql, QVariantList{empresa, dia, dia});
    QList<ProdutoInventario> linhas;
    const kv::Decimal cem(100);
    for (; !q->Eof(); q->Next()) {
        // Both sums are rounded to whole units, ties to even, before subtracting: entries of 10.5
        // and exits of 2.5 give 10 - 2 = 8.
        const kv::Decimal quantidade = Dec(*q, "qtdeentrada").round(0, kv::Rounding::HalfEven)
                                       - Dec(*q, "qtdesaida").round(0, kv::Rounding::HalfEven);
        // Products with zero or negative stock are left out of both the book and the total.
        if (quantidade <= kv::Decimal())
            continue;
        ProdutoInventario l;
        l.produto = Int(*q, "procod");
        l.descricao = Txt(*q, "des");
        l.unidade = Txt(*q, "un");
        l.quantidade = quantidade;
        // The rate of the company's last purchase of the product posted by
        // the stock date: the credit it took on the units it holds. Another
        // company's purchase, or one posted later, credited nothing here.
        const kv::Decimal credito = kv::Decimal::fromString(
            RetornaValor(QStringLiteral("select coalesce((select nfialiqicms from opnf join nf on opnfnat='E' and "
                                        "opnftopnfcod='CO' and opnfsta in ('GC','C') and opnfesp='NF' and "
                                        "opnfcod = nfopnfcod join nfi on nfnum=nfinfnum and nfserie=nfinfserie and "
                                        "nfparcod=nfinfparcod and nfempparcod=nfinfempparcod and nfipprocod=:0 "
                                        "where nfempparcod = :1 and nfcadhorario <= :2 and nfsta <> 'EX' "
                                        "order by nfcadhorario desc, nfcod desc limit 1), 0)::text"),
                         QVariantList{l.produto, empresa, dia})
                .toString());
        // The purchase rate comes back as text, or 0 when no purchase matches; purchases at the
        // same moment are told apart by the higher nfcod. With estcre 50.00 and a rate of 18, the
        // unit value is 50.00 × 82 / 100 = 41.00, and 8 units total 328.00.
        l.unitario = Dec(*q, "estcre") * ((cem - credito) / cem);
        l.total = l.quantidade * l.unitario;
        linhas << l;
    }
    return linhas;
}

void LivroInventario::Prepara()
{
    // Only the company's data is read here; the products are queried when Corpo runs.
    m_dados = LeEmpresaLivro(m_empresa);
}

void LivroInventario::Cabecalho()
{
    IniciaPagina();
    const QString e = QStringLiteral("e"), c = QStringLiteral("c"), d = QStringLiteral("d");
    Linha(Replica(QLatin1Char('-'), 131));
    Linha(QLatin1Char('|') + Alinha(QStringLiteral("R E G I S T R O    D E    I N V E N T A R I O"), 129, c, false)
          + QLatin1Char('|'));
    Linha(QStringLiteral("| FIRMA : ") + Alinha(m_dados.nome, 120, e, false) + QLatin1Char('|'));
    Linha(QStringLiteral("| INSCRICAO ESTADUAL : ") + Alinha(m_dados.inscricao, 30, e, false)
          + Alinha(QStringLiteral("C.N.P.J. ") + FormataCNPJCPF(m_dados.cnpj), 68, e, false) + QLatin1Char('|'));
    Linha(QStringLiteral("| Folha : ") + Alinha(QStringLiteral("%1").arg(Pagina(), 6, 10, QLatin1Char('0')), 43, e, false)
          + Alinha(QStringLiteral("Estoques Existentes em : ") + m_data.toString(QStringLiteral("dd/MM/yyyy")), 52, e, false)
          + QLatin1Char('|'));
    Linha(Quadro(129));
    // The grid's columns are 11, 58, 4, 17 and 35 wide, which with six bars makes 131. The VALORES
    // head spans the last 35 over blank cells, the next line rules under it, and the third line
    // splits it into 15 for the unit value and 19 for the total, with a bar between.
    const QString b11 = Replica(QLatin1Char(' '), 11), b58 = Replica(QLatin1Char(' '), 58),
                  b4 = Replica(QLatin1Char(' '), 4), b17 = Replica(QLatin1Char(' '), 17);
    Linha(QLatin1Char('|') + b11 + QLatin1Char('|') + b58 + QLatin1Char('|') + b4 + QLatin1Char('|') + b17
          + QLatin1Char('|') + Alinha(QStringLiteral("VALORES"), 35, c, false) + QLatin1Char('|'));
    Linha(QLatin1Char('|') + Alinha(QStringLiteral(" CLASSIF."), 11, e, false) + QLatin1Char('|')
          + Alinha(QStringLiteral(" DICRIMINACAO"), 58, e, false) + QLatin1Char('|') + Alinha(QStringLiteral("UN"), 4, c, false)
          + QLatin1Char('|') + Alinha(QStringLiteral("QUANTIDADE "), 17, d, false) + Quadro(35));
    Linha(QLatin1Char('|') + Alinha(QStringLiteral(" FISCAL"), 11, e, false) + QLatin1Char('|') + b58 + QLatin1Char('|')
          + b4 + QLatin1Char('|') + b17 + QLatin1Char('|') + Alinha(QStringLiteral("UNITARIO "), 15, d, false)
          + QLatin1Char('|') + Alinha(QStringLiteral("TOTAL "), 19, d, false) + QLatin1Char('|'));
    Linha(Quadro(129));
}

void LivroInventario::Corpo()
{
    const QString d = QStringLiteral("d");
    kv::Decimal total;
    for (const ProdutoInventario &l : Produtos(m_empresa, m_data)) {
        // When only the total is asked for, the lines are skipped but every product still adds to
        // the total. The product code (10) with " | " and the description (57) fill the 11 and 58
        // columns. Quantity (16), unit value (14) and total (18), each followed by a space and a
        // bar, fill the 17, 15 and 19 columns.
        if (!m_somenteTotal)
            Linha(QLatin1Char('|') + Alinha(QString::number(l.produto), 10, d, false) + QStringLiteral(" | ")
                  + Alinha(l.descricao, 57, QStringLiteral("e"), true) + QLatin1Char('|')
                  + Alinha(l.unidade, 4, QStringLiteral("c"), false) + QLatin1Char('|')
                  + Alinha(Valor(l.quantidade, {}), 16, d, false) + QStringLiteral(" |")
                  + Alinha(Valor(l.unitario, {}), 14, d, false) + QStringLiteral(" |")
                  + Alinha(Valor(l.total, {}), 18, d, false) + QStringLiteral(" |"));
        // Each line's total passes through Centavos before it is added.
        total += Centavos(l.total);
    }
    ReservaEspaco(3);
    Linha(Quadro(129));
    // 1 + 67 + 24 dots + 37 + 2 = 131, so the sum ends under the total column.
    Linha(QLatin1Char('|') + Alinha(QStringLiteral("TOTAL GERAL "), 67, d, false) + Replica(QLatin1Char('.'), 24)
          + Alinha(Valor(total, {}), 37, d, false) + QStringLiteral(" |"));
    Linha(Replica(QLatin1Char('='), 131));
}

// The file name is fixed and carries no date or company; the other options keep their defaults.
LivroRessarcimento::LivroRessarcimento(int empresa, bool todos)
    : LivroTexto({QStringLiteral("ValoresDeRessarcimento.txt")}), m_empresa(empresa), m_todos(todos)
{
}

QList<ProdutoRessarcimento> LivroRessarcimento::Produtos(int empresa, bool todos)
{
    const QString sql =
        QStringLiteral("Select procod,cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) as des, estvressarc "
                       "From pro join est on procod=estprocod and estempparcod=:0 ")
        + (todos ? QString() : QStringLiteral("and (estvressarc is not null) and (estvressarc>0) "))
        + QStringLiteral("join seg on segcod=prosegcod join marcas on marcascod=promarcascod "
                         "join sseg on ssegcod=prossegcod order by procod");
    auto q = AbreConsulta(sql, empresa);
    QList<ProdutoRessarcimento> linhas;
    for (; !q->Eof(); q->Next())
        linhas << ProdutoRessarcimento{Int(*q, "procod"), Txt(*q, "des"), Dec(*q, "estvressarc")};
    return linhas;
}

void LivroRessarcimento::Prepara()
{
    // A company without a municipality shows no name, registration or CNPJ.
    const QVariantList v = RetornaValor(QStringLiteral("Select pardes,parierg,parcnpjcpf,munufsigla from par join mun "
                                                       "on parcod = :0 and parmuncod=muncod"),
                                        m_empresa)
                               .toList();
    // value() on a missing index gives an empty QVariant, so when no row comes back the three
    // fields stay empty instead of raising an error.
    m_dados = {v.value(0).toString(), v.value(1).toString(), v.value(2).toString()};
    // The date printed in the heading as "Data" comes from DataHoraServidor.
    m_hoje = DataHoraServidor().date();
}

namespace {

QString SeparadorRessarcimento()
{
    // Columns of 10, 69, 22 and 29 with five bars make 135, the width of the heading rules.
    return QLatin1Char('|') + Replica(QLatin1Char('-'), 10) + QLatin1Char('|') + Replica(QLatin1Char('-'), 69)
           + QLatin1Char('|') + Replica(QLatin1Char('-'), 22) + QLatin1Char('|') + Replica(QLatin1Char('-'), 29)
           + QLatin1Char('|');
}

} // namespace

void LivroRessarcimento::Cabecalho()
{
    IniciaPagina();
    const QString e = QStringLiteral("e"), c = QStringLiteral("c");
    Linha(Replica(QLatin1Char('-'), 135));
    Linha(QLatin1Char('|') + Alinha(QStringLiteral("Listagem dos valores para ressarcimento"), 133, c, false)
          + QLatin1Char('|'));
    Linha(QStringLiteral("| ") + Alinha(m_dados.nome, 132, e, false) + QLatin1Char('|'));
    Linha(QStringLiteral("| ") + Alinha(QStringLiteral("INSCRICAO ESTADUAL : ") + m_dados.inscricao, 51, e, false)
          + Alinha(QStringLiteral("C.N.P.J. ") + FormataCNPJCPF(m_dados.cnpj), 81, e, false) + QLatin1Char('|'));
    Linha(QStringLiteral("| ") + Alinha(Folha(Pagina()), 51, e, false)
          + Alinha(QStringLiteral("Data : ") + m_hoje.toString(QStringLiteral("dd/MM/yyyy")), 81, e, false)
          + QLatin1Char('|'));
    Linha(Quadro(133));
    // The 80-wide "Produto" head spans the 10-wide code column, the 69-wide description column and
    // the bar between them.
    Linha(QLatin1Char('|') + Alinha(QStringLiteral("Produto"), 80, c, false) + QLatin1Char('|')
          + Alinha(QStringLiteral("Valor de Ressarcimento"), 22, c, false) + QLatin1Char('|')
          + Replica(QLatin1Char(' '), 29) + QLatin1Char('|'));
    Linha(SeparadorRessarcimento());
}

void LivroRessarcimento::Corpo()
{
    bool primeiro = true;
    for (const ProdutoRessarcimento &l : Produtos(m_empresa, m_todos)) {
        // A separator goes only between rows: the heading already ends with one, and the closing
        // frame follows the last row.
        if (!primeiro)
            Linha(SeparadorRessarcimento());
        primeiro = false;
        // The product code is zero-filled to six digits, so 42 becomes "000042"; the 29-wide last
        // column is left blank.
        Linha(QLatin1Char('|') + Alinha(QStringLiteral("%1").arg(l.produto, 6, 10, QLatin1Char('0')), 10,
                                        QStringLiteral("e"), false)
              + QLatin1Char('|') + Alinha(l.descricao, 69, QStringLiteral("e"), true) + QLatin1Char('|')
              + Alinha(Valor(l.valor), 22, QStringLiteral("d"), false) + QLatin1Char('|')
              + Replica(QLatin1Char(' '), 29) + QLatin1Char('|'));
    }
    // Asks for room for the frame, the end mark and the closing rule together.
    ReservaEspaco(3);
    Linha(Quadro(133));
    Linha(QLatin1Char('|') + Alinha(QStringLiteral("-    Fim    -"), 133, QStringLiteral("c"), false) + QLatin1Char('|'));
    Linha(Replica(QLatin1Char('='), 135));
}

} // namespace kv::fiscal
