/*
 * Confronts a fiscal book file with the database for one company and writes the findings as a
 * fixed-width text report. A LeitorLivro fills one ListaNos from the file and sets the period it
 * found. Only with a valid period are the matching database records read into a second ListaNos
 * built with the same key, so a lookup in either list finds records of the other. Records found on
 * both sides are compared and listed as divergences; the others are listed as missing in the
 * database or in the file. The report is written in CP1252 with CRLF to the desktop and opened;
 * the RTF exits use an approximate lookup, wider rows and the optional Progresso callback.
 */
#include "fiscal/confrontation/ConfrontoFiscal.h"

#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/util/BaseException.h"
#include "platform/util/Texto.h"

#include <QDir>
#include <QFile>
#include <QVariantList>

namespace kv::fiscal {

namespace {

const QString kArquivoEntradas = QStringLiteral("Critica - Notas de Entrada.txt");
const QString kArquivoSaidas = QStringLiteral("Critica - Notas de Saida.txt");
const QString kTituloEntradas = QStringLiteral("ANALISE DAS NOTAS DE ENTRADA");
const QString kTituloSaidas = QStringLiteral("ANALISE DAS NOTAS DE SAIDA");
const QString kFaltaSistema = QStringLiteral("NOTA NAO ENCONTRADA NO SISTEMA");

QVariantList ParametrosPeriodo(const PeriodoLivro &p, int empresa)
{
    // The dates become timestamps from the first second of the start day to the last second of the
    // end day, so a between covers both days whole. The company binds :2.
    return {p.inicio.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"),
            p.fim.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59"), empresa};
}

QString Valor(const Decimal &d)
{
    // Two-decimal text used for the report cells and, in the RTF confrontation, for comparing
    // amounts as printed.
    return d.format(u"#,##0.00");
}

bool Iguais2(const Decimal &a, const Decimal &b)
{
    // Both sides are rounded half-even to cents before comparing. So 10,004 and 10,00 match while
    // 10,006 (10,01) does not; a tie such as 10,005 rounds to 10,00 and 10,015 to 10,02.
    return a.round(2, Rounding::HalfEven) == b.round(2, Rounding::HalfEven);
}

// The cells after the key cells, common to every row.
QString CelulasValores(const NoConfronto &n)
{
    // Nine cells of widths 11, 18, 4, 15, 13, 5, 13, 15 and 15, each closed by a bar: 109
    // characters of cells plus 9 bars, 118 in all. Cabecalho must list the same widths in the same
    // order.
    return Alinha(QString::number(n.parceiro), 11, QStringLiteral("c"), false) + QLatin1Char('|')
        + Alinha(n.cnpj, 18, QStringLiteral("c"), false) + QLatin1Char('|')
        + Alinha(QString::number(n.cfop), 4, QStringLiteral("c"), false) + QLatin1Char('|')
        + Alinha(Valor(n.valor), 15, QStringLiteral("d"), false) + QLatin1Char('|')
        + Alinha(Valor(n.base), 13, QStringLiteral("d"), false) + QLatin1Char('|')
        + Alinha(Valor(n.aliquota), 5, QStringLiteral("d"), false) + QLatin1Char('|')
        + Alinha(Valor(n.icms), 13, QStringLiteral("d"), false) + QLatin1Char('|')
        + Alinha(Valor(n.isento), 15, QStringLiteral("d"), false) + QLatin1Char('|')
        + Alinha(Valor(n.outros), 15, QStringLiteral("d"), false) + QLatin1Char('|');
}

QString CelulasChave(const NoConfronto &n)
{
    // Number and series cells, 9 and 5 wide: 16 characters with their bars.
    return Alinha(QString::number(n.numero), 9, QStringLiteral("c"), false) + QLatin1Char('|')
        + Alinha(n.serie, 5, QStringLiteral("c"), false) + QLatin1Char('|');
}

QString Linha(const NoConfronto &n)
{
    // Opening bar, key and values: 1 + 16 + 118 = 135 characters, the width of Tracos(133).
    return QLatin1Char('|') + CelulasChave(n) + CelulasValores(n);
}

QString LinhaRotulo(const QString &rotulo, const NoConfronto &n)
{
    // A 6-wide label cell ahead of the plain row, 142 characters in all, matched by Tracos(140) in
    // the divergence list.
    return QLatin1Char('|') + Alinha(rotulo, 6, QStringLiteral("c"), false) + QLatin1Char('|') + CelulasChave(n)
        + CelulasValores(n);
}

QString LinhaLarga(const QString &rotulo, const NoConfronto &n)
{
    // Day, state and status cells of 4 each sit between the key and the values: 157 characters,
    // matched by Tracos(155).
    return QLatin1Char('|') + Alinha(rotulo, 6, QStringLiteral("c"), false) + QLatin1Char('|') + CelulasChave(n)
        + Alinha(QString::number(n.dia), 4, QStringLiteral("c"), false) + QLatin1Char('|')
        + Alinha(n.uf, 4, QStringLiteral("c"), false) + QLatin1Char('|')
        + Alinha(n.status, 4, QStringLiteral("c"), false) + QLatin1Char('|') + CelulasValores(n);
}

QString Tracos(int n)
{
    // n dashes between two bars, n + 2 characters, so it spans a row of that total width.
    return QLatin1Char('|') + Replica(QLatin1Char('-'), n) + QLatin1Char('|');
}

void Falta(QStringList &lista, const NoConfronto &n)
{
    // A record present on one side only, followed by its own rule.
    lista << Linha(n) << Tracos(133);
}

QString Cabecalho(bool rotulo, bool larga)
{
    // Column titles in the rows' cell widths. rotulo adds an empty cell over the label column, and
    // larga adds day, state and status in LinhaLarga's order; the leading space matches the one
    // Secao puts before each row.
    QStringList celulas;
    auto cel = [&celulas](const char *t, int w) { celulas << Alinha(QString::fromUtf8(t), w, QStringLiteral("c"), false); };
    if (rotulo)
        cel("", 6);
    cel("Nota", 9);
    cel("Serie", 5);
    if (larga) {
        cel("Dia", 4);
        cel("UF", 4);
        cel("Sta", 4);
    }
    cel("Parceiro", 11);
    cel("CNPJ", 18);
    cel("CFOP", 4);
    cel("Val.Contab.", 15);
    cel("Base ICMS", 13);
    cel("Aliq", 5);
    cel("ICMS", 13);
    cel("Isento", 15);
    cel("Outros", 15);
    return QStringLiteral(" |") + celulas.join(QLatin1Char('|')) + QLatin1Char('|');
}

void Secao(QStringList &out, const QStringList &linhas, int largura, const QString &titulo, const QString &cabecalho)
{
    // An empty list prints nothing, not even its title and header.
    if (linhas.isEmpty())
        return;
    // Every section line starts with one space, so a rule is largura + 3 characters: 136 for the
    // missing lists, 143 or 158 for the divergences.
    const QString regua = QLatin1Char(' ') + Tracos(largura);
    out << QStringLiteral(" ") << regua
        << QStringLiteral(" |") + Alinha(titulo, largura, QStringLiteral("c"), false) + QLatin1Char('|') << regua
        << cabecalho << regua;
    for (const QString &l : linhas)
        out << QLatin1Char(' ') + l;
}

// An invoice item as a record: the invoice's key fields and the item's
// values, its own rate and the ICMS that rate gives.
NoConfronto ItemDaNota(TQuery &q)
{
    auto d = [&q](const char *campo) { return q.FieldByName(QLatin1String(campo))->AsDecimal(); };
    NoConfronto n;
    n.numero = q.FieldByName(QStringLiteral("nfnum"))->AsInteger();
    n.serie = q.FieldByName(QStringLiteral("nfserie"))->AsString();
    n.parceiro = q.FieldByName(QStringLiteral("nfparcod"))->AsInteger();
    n.cnpj = q.FieldByName(QStringLiteral("parcnpjcpf"))->AsString();
    n.empresa = q.FieldByName(QStringLiteral("nfempparcod"))->AsInteger();
    n.cfop = q.FieldByName(QStringLiteral("nfigtcfopcod"))->AsInteger();
    // Added amounts count in both the accounting value and the other amounts. With nfivt 100, IPI
    // 10, freight 5 and a discount of 3, valor is 112 and outros is nfivoutros + 15.
    const Decimal acrescimos = d("nfivdesprat") + d("nfivipi") + d("nfivret") + d("nfi_frete") + d("nfi_seguro");
    n.valor = d("nfivt") + acrescimos - d("nfivdescrat") - d("nfivdescnrat") - d("nfivdesc");
    n.base = d("nfivbcicms");
    n.aliquota = d("nfialiqicms");
    // ICMS is recomputed from the item's rate and base rather than read from a column: 18 % of
    // 1.000 gives 180.
    n.icms = n.aliquota.divide(100) * n.base;
    n.isento = d("nfivisento");
    n.outros = d("nfivoutros") + acrescimos;
    return n;
}

// The item columns both database sides read.
const QString kColunasItem = QStringLiteral(
    "nfnum,nfserie,nfparcod,parcnpjcpf,nfempparcod,nfigtcfopcod,nfivt,nfivbcicms,nfialiqicms,nfivisento,nfivoutros,"
    "nfivdesc,nfi_frete,nfi_seguro,nfivret,nfivipi,nfivdesprat,nfivdescrat,nfivdescnrat");

} // namespace

// Every database read below filters on this company, and each reader is built with it.
ConfrontoFiscal::ConfrontoFiscal(int empresa) : m_empresa(empresa) {}

void ConfrontoFiscal::Mostra(int painel, const QString &texto) const
{
    // Without a callback no progress is shown. Callers here use panel 1 for the phase and panel 2
    // for the number in process.
    if (Progresso)
        Progresso(painel, texto);
}

// Entry invoice items (type NF, nature E, not cancelled) posted in the period are read first, then
// the freight documents of the same company and period. Both go into the one list.
void ConfrontoFiscal::LeBancoEntradas(ListaNos &banco, const PeriodoLivro &periodo) const
{
    // Only the current company: the book's records all carry it.
    auto q = AbreConsulta(
        QStringLiteral("select %1 from opnf join nf on opnfesp = 'NF' and opnfnat='E' and opnfcod = nfopnfcod "
                       "and (nfdlan between cast(:0 as timestamp) and cast(:1 as timestamp)) "
                       "and nfsta is distinct from 'EX' and nfempparcod = :2 "
                       "join nfi on nfinfcod = nfcod join par on nfparcod=parcod "
                       "order by nfivoutros, nfcod, nfipprocod, nfiuvecod")
            .arg(kColunasItem),
        ParametrosPeriodo(periodo, m_empresa));
    for (; !q->Eof(); q->Next())
        banco.AdicionaNo(ItemDaNota(*q));
    // d holds q by reference, so after the reassignment below it reads the freight query's fields.
    auto d = [&q](const char *campo) { return q->FieldByName(QLatin1String(campo))->AsDecimal(); };
    q = AbreConsulta(QStringLiteral("select cfrete_conhecimento,cfrete_serie,cfrete_comp_totalserv,cfrete_comp_bcicms,"
                                    "cfrete_comp_aliqicms,cfrete_comp_vicms,cfrete_comp_isento,cfrete_comp_outros,"
                                    "cfrete_cfop,parcod,parcnpjcpf from cfrete join par on "
                                    "(cfrete_dlan between cast(:0 as timestamp) and cast(:1 as timestamp)) "
                                    "and cfrete_fornecedor_cod=parcod and cfrete_empparcod = :2 "
                                    "order by cfrete_dlan, cfrete_demi, cfrete_conhecimento"),
                     ParametrosPeriodo(periodo, m_empresa));
    for (; !q->Eof(); q->Next()) {
        NoConfronto n;
        n.numero = q->FieldByName(QStringLiteral("cfrete_conhecimento"))->AsInteger();
        n.serie = q->FieldByName(QStringLiteral("cfrete_serie"))->AsString();
        n.parceiro = q->FieldByName(QStringLiteral("parcod"))->AsInteger();
        n.cnpj = q->FieldByName(QStringLiteral("parcnpjcpf"))->AsString();
        // The query already filters on the company, so the code is set here rather than read.
        n.empresa = m_empresa;
        // The freight CFOP is stored as text; it is trimmed and converted by InteiroLivro.
        n.cfop = InteiroLivro(q->FieldByName(QStringLiteral("cfrete_cfop"))->AsString().trimmed());
        n.valor = d("cfrete_comp_totalserv");
        n.base = d("cfrete_comp_bcicms");
        n.aliquota = d("cfrete_comp_aliqicms");
        // Unlike invoice items, a freight document's ICMS is taken as stored, not recomputed from
        // rate and base.
        n.icms = d("cfrete_comp_vicms");
        n.isento = d("cfrete_comp_isento");
        n.outros = d("cfrete_comp_outros");
        banco.AdicionaNo(n);
    }
}

void ConfrontoFiscal::LeBancoSaidas(ListaNos &banco, const PeriodoLivro &periodo, bool rtf) const
{
    // The items of the whole period in one statement, each invoice's highest
    // rate beside them. The RTF books also carry the day, the destination
    // state (a customer's delivery municipality, else the partner's own;
    // empty when there is none, so that the invoice is still confronted)
    // and cancelled invoices.
    const QString uf = rtf ? QStringLiteral(
                                 "left join (select munufsigla as uf, cliparcod as ufparcod from mun join cli on climuncodent = muncod "
                                 "union select munufsigla, p.parcod from mun join par as p on p.parmuncod = muncod "
                                 "where not exists (select 1 from cli where cliparcod = p.parcod)) as m on m.ufparcod = nfparcod ")
                           : QString();
    // The placeholders take the item columns, then the state expression (an empty literal outside
    // RTF), then the filter dropping cancelled invoices (outside RTF only), then the state join
    // (RTF only). Each fragment ends in a space so the following join stays separate.
    auto q = AbreConsulta(
        QStringLiteral("select %1, max(nfialiqicms) over (partition by nfcod) as maior, "
                       "case when nfsta = 'EX' then 'EX' else '' end as sta, "
                       "cast(extract(day from nfdlan) as integer) as dia, %2 as uf "
                       "from opnf join nf on opnfesp = 'NF' and opnfnat='S' and opnfcod = nfopnfcod "
                       "and (nfdlan between cast(:0 as timestamp) and cast(:1 as timestamp)) and nfempparcod = :2 %3"
                       "join par on nfparcod=parcod %4"
                       "join nfi on nfinfcod = nfcod "
                       "order by nfnum, nfcod, nfialiqicms desc nulls last, nfipprocod, nfiuvecod")
            .arg(kColunasItem, rtf ? QStringLiteral("coalesce(m.uf, '')") : QStringLiteral("''"),
                 rtf ? QString() : QStringLiteral("and nfsta is distinct from 'EX' "), uf),
        ParametrosPeriodo(periodo, m_empresa));
    for (; !q->Eof(); q->Next()) {
        NoConfronto n = ItemDaNota(*q);
        if (rtf) {
            n.dia = q->FieldByName(QStringLiteral("dia"))->AsInteger();
            n.uf = q->FieldByName(QStringLiteral("uf"))->AsString();
            n.status = q->FieldByName(QStringLiteral("sta"))->AsString();
            // Only the RTF reading reports each invoice number on panel 2.
            Mostra(2, QString::number(n.numero));
        }
        // An item without ICMS joins the invoice's highest rate; its ICMS
        // stays what its own rate gives.
        const Decimal maior = q->FieldByName(QStringLiteral("maior"))->AsDecimal();
        // An invoice with items at 18 % and 0 % records the 0 % item at 18 %, while its ICMS,
        // already computed from its own rate, stays 0. An invoice whose highest rate is not above
        // zero keeps its rates.
        if (maior > Decimal() && !(n.aliquota > Decimal()))
            n.aliquota = maior;
        banco.AdicionaNo(n);
    }
}

// Each file record is looked up by the shared key; a miss goes to faltamNoBanco and a hit is
// compared. Database records never found in the file then go to faltamNoArquivo, so each record is
// reported on the side where it is missing.
Criticas ConfrontoFiscal::ConfrontaNotas(const ListaNos &arquivo, const ListaNos &banco, const QString &rotuloBanco)
{
    Criticas c;
    for (const NoConfronto *a : arquivo.Nos()) {
        const NoConfronto *b = banco.LocalizaNo(*a);
        if (!b) {
            Falta(c.faltamNoBanco, *a);
            continue;
        }
        // Amounts compare at cents. Exempt and other amounts are compared only when the file's
        // value is above zero, so a file that leaves them at zero never diverges on them. The rate
        // compares exactly, without rounding.
        const bool iguais = Iguais2(a->valor, b->valor) && Iguais2(a->base, b->base) && Iguais2(a->icms, b->icms)
            && (!(a->isento > Decimal()) || Iguais2(a->isento, b->isento))
            && (!(a->outros > Decimal()) || Iguais2(a->outros, b->outros)) && a->empresa == b->empresa
            && a->parceiro == b->parceiro && a->cfop == b->cfop && a->serie == b->serie && a->aliquota == b->aliquota;
        if (!iguais)
            c.divergencias << LinhaRotulo(QStringLiteral("Arq"), *a) << LinhaRotulo(rotuloBanco, *b) << Tracos(140);
    }
    for (const NoConfronto *b : banco.Nos())
        if (!arquivo.LocalizaNo(*b))
            Falta(c.faltamNoArquivo, *b);
    return c;
}

Criticas ConfrontoFiscal::ConfrontaNotasRTF(const ListaNos &arquivo, const ListaNos &banco) const
{
    // Only the items layout compares rates and, on cancelled documents, partners.
    const bool porItens = banco.Chave() == ChaveConfronto::SaidasRTFItens;
    const QString ex = QStringLiteral("EX");
    Criticas c;
    for (const NoConfronto *a : arquivo.Nos()) {
        Mostra(2, QString::number(a->numero));
        // RTF records are matched through LocalizaNoAproximado, not the exact lookup
        // ConfrontaNotas uses.
        const NoConfronto *b = banco.LocalizaNoAproximado(*a, false);
        if (!b) {
            Falta(c.faltamNoBanco, *a);
            continue;
        }
        bool iguais;
        // Amounts compare by their two-decimal text, as printed. Besides the fields ConfrontaNotas
        // checks, the day, state and status must agree.
        if (a->status != ex && b->status != ex)
            iguais = Valor(a->valor) == Valor(b->valor) && Valor(a->base) == Valor(b->base)
                && Valor(a->icms) == Valor(b->icms)
                && (!(a->isento > Decimal()) || Valor(a->isento) == Valor(b->isento))
                && (!(a->outros > Decimal()) || Valor(a->outros) == Valor(b->outros)) && a->empresa == b->empresa
                && a->parceiro == b->parceiro && a->cfop == b->cfop && a->serie == b->serie && a->dia == b->dia
                && a->uf == b->uf && a->status == b->status && (!porItens || a->aliquota == b->aliquota);
        else
            // A cancelled document has no values to compare.
            iguais = a->empresa == b->empresa && a->serie == b->serie && a->status == b->status
                && (!porItens || a->parceiro == b->parceiro);
        // Wide rows, the database's under its fixed label, closed by a 157-character rule.
        if (!iguais)
            c.divergencias << LinhaLarga(QStringLiteral("Arq"), *a) << LinhaLarga(QStringLiteral("Kelvora"), *b)
                           << Tracos(155);
    }
    // The database side is walked afterwards, each number shown again on panel 2.
    for (const NoConfronto *b : banco.Nos()) {
        Mostra(2, QString::number(b->numero));
        if (!arquivo.LocalizaNoAproximado(*b, false))
            Falta(c.faltamNoArquivo, *b);
    }
    return c;
}

QStringList ConfrontoFiscal::TextoCriticas(const Criticas &c, const QString &titulo, const QString &tituloFaltaBanco,
                                           const PeriodoLivro &periodo, bool rtf)
{
    // The 143 equals signs and the title centred in 143 match the width of the non-RTF divergence
    // section.
    const QString iguais = Replica(QLatin1Char('='), 143);
    const int largura = rtf ? 155 : 140;
    QStringList out;
    out << iguais << Alinha(titulo, 143, QStringLiteral("c"), false)
        << QStringLiteral("Período avaliado: ") + periodo.inicio.toString(QStringLiteral("dd/MM/yyyy"))
               + QStringLiteral(" ate ") + periodo.fim.toString(QStringLiteral("dd/MM/yyyy"))
        << QStringLiteral("Críticas:") << iguais;
    // Divergences take width 140, or 155 with the wide header for RTF. Both missing lists use 133
    // and the plain header, since Falta builds their rows with Linha.
    Secao(out, c.divergencias, largura, QStringLiteral("DIVERGENCIA DE VALORES"), Cabecalho(true, rtf));
    Secao(out, c.faltamNoBanco, 133, tituloFaltaBanco, Cabecalho(false, false));
    Secao(out, c.faltamNoArquivo, 133, QStringLiteral("NOTA NAO ENCONTRADA NO ARQUIVO"), Cabecalho(false, false));
    out << QStringLiteral(" ") << Alinha(QStringLiteral("================= FIM ================="), 143,
                                         QStringLiteral("c"), false);
    return out;
}

QString ConfrontoFiscal::GravaCriticas(const QString &nomeArquivo, const QStringList &linhas)
{
    const QString pasta = ::PastaDesktop();
    // With no desktop path, or one that cannot be created, it throws before anything is written.
    if (pasta.isEmpty() || !QDir().mkpath(pasta))
        throw kv::BaseException(QStringLiteral("Não foi possível encontrar a Área de trabalho para gravar \"%1\".")
                                    .arg(nomeArquivo));
    const QString caminho = QDir(pasta).filePath(nomeArquivo);
    QFile f(caminho);
    // Truncate replaces an earlier report of the same name.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw kv::BaseException(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(caminho));
    // Lines are joined by CRLF, with one more after the last line, then encoded as CP1252.
    const QByteArray bytes = kv::textoParaCp1252(linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // A short write or failed flush throws, so a partial file is never opened.
    if (f.write(bytes) != bytes.size() || !f.flush())
        throw kv::BaseException(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(caminho));
    f.close();
    kv::AbreArquivo(caminho);
    return caminho;
}

QString ConfrontoFiscal::ConfrontoPRN(const QString &arquivo, bool entradas, const QString &rotuloBanco)
{
    // Both lists share the key, so a lookup in one finds the matching records of the other.
    const ChaveConfronto chave = entradas ? ChaveConfronto::Entradas : ChaveConfronto::SaidasPRN;
    ListaNos livro(chave);
    ListaNos banco(chave);
    LeitorLivro leitor(livro, m_empresa);
    if (entradas)
        leitor.LeArquivoEntradas(arquivo);
    else
        leitor.LeArquivoSaidas(arquivo);
    // Without a period from the file there is nothing to read from the database. The user is told,
    // an empty path is returned, and no file is written.
    if (!leitor.Periodo.Valido()) {
        Mensagem(QStringLiteral("Periodo Não Encontrado."), 4);
        return {};
    }
    if (entradas)
        LeBancoEntradas(banco, leitor.Periodo);
    else
        LeBancoSaidas(banco, leitor.Periodo, false);
    const Criticas c = ConfrontaNotas(livro, banco, rotuloBanco);
    // Entries and exits differ in file name and title, and in the title of the missing-in-database
    // section.
    return GravaCriticas(entradas ? kArquivoEntradas : kArquivoSaidas,
                         TextoCriticas(c, entradas ? kTituloEntradas : kTituloSaidas,
                                       entradas ? kFaltaSistema : QStringLiteral("NOTA NAO ENCONTRADA NO KELVORA"),
                                       leitor.Periodo, false));
}

QString ConfrontoFiscal::ConfrontoEntradas(const QString &arquivo, const QString &rotuloBanco)
{
    return ConfrontoPRN(arquivo, true, rotuloBanco);
}

QString ConfrontoFiscal::ConfrontoSaidas(const QString &arquivo)
{
    // Exits label their database rows with a fixed text.
    return ConfrontoPRN(arquivo, false, QStringLiteral("Tavrin"));
}

QString ConfrontoFiscal::ConfrontoSaidasRTF(const QString &arquivo, LayoutLivro layout)
{
    // Any layout other than RTFCabecalho is confronted by items.
    const ChaveConfronto chave =
        layout == LayoutLivro::RTFCabecalho ? ChaveConfronto::SaidasRTFCabecalho : ChaveConfronto::SaidasRTFItens;
    ListaNos livro(chave);
    ListaNos banco(chave);
    LeitorLivro leitor(livro, m_empresa);
    // The reader reports its progress through the same callback.
    leitor.Progresso = Progresso;
    leitor.LeArquivoSaidasRTF(arquivo);
    if (!leitor.Periodo.Valido())
        return {};  // the reader told the user
    Mostra(1, QStringLiteral("Lendo Banco de Dados..."));
    LeBancoSaidas(banco, leitor.Periodo, true);
    Mostra(1, QStringLiteral("Confrontando Arquivos..."));
    const Criticas c = ConfrontaNotasRTF(livro, banco);
    Mostra(1, QStringLiteral("Imprimindo Críticas"));
    // Panel 2 is cleared before the report is written.
    Mostra(2, QString());
    // Writes under the same file name as the PRN exits, so one report replaces the other.
    return GravaCriticas(kArquivoSaidas, TextoCriticas(c, kTituloSaidas, kFaltaSistema, leitor.Periodo, true));
}

} // namespace kv::fiscal
