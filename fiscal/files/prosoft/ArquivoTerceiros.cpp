/*
 * Builds the fixed-width partners file. GeraArquivoTerceiros checks the folder and runs the
 * SqlTerceiros statement for the period. It turns each row into a map keyed by lower-case column
 * names and hands it to LinhaTerceiros. LinhaTerceiros walks kColunas in order, filling each
 * column from fixed text, the named statement column or blanks, with the postal code put through
 * CepTerceiros. Each line goes to ArquivoFixo in row order, and the file is closed with Fecha
 * before its path is returned.
 */
#include "fiscal/files/prosoft/ArquivoTerceiros.h"

#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "fiscal/files/CamposFixos.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QDir>

namespace kv::fiscal {

namespace {

// A column: its width and the statement's column it shows (none: blanks,
// or the fixed text).
struct Coluna {
    // Width in characters; LinhaTerceiros passes it to RegistroFixo::Texto, which cuts or fills
    // the text to it.
    int largura;
    // Lower-case alias from SqlTerceiros; a name the statement lacks reads as null and leaves the
    // column blank.
    const char *campo;
    // Checked before campo, so when both are set the fixed text wins.
    const char *fixo;
};

// The 34 columns of a line, in order; 613 characters in all.
constexpr Coluna kColunas[] = {
    {3, nullptr, "TRC"}, {5, nullptr, nullptr},        {2, nullptr, nullptr},      {1, "personalidade", nullptr},
    {14, "parcnpjcpf", nullptr}, {60, "pardes", nullptr}, {20, "parfan", nullptr}, {10, nullptr, nullptr},
    {60, "rua", nullptr},   {10, nullptr, nullptr},       {20, nullptr, nullptr},     {9, "cep", nullptr},
    {30, "bairro", nullptr}, {30, "mundes", nullptr},     {2, "uf", nullptr},         {8, "dtnasc", nullptr},
    {5, nullptr, nullptr},  {10, "fone", nullptr},        {5, nullptr, nullptr},      {10, "fax", nullptr},
    {50, "paremail", nullptr}, {60, "parwww", nullptr},   {20, "ierg", nullptr},      {20, nullptr, nullptr},
    {10, nullptr, nullptr}, {18, "rg", nullptr},          {5, nullptr, nullptr},      {2, nullptr, nullptr},
    {8, nullptr, nullptr},  {1, nullptr, "0"},            {4, "pais", nullptr},       {5, "paisibge", nullptr},
    {86, nullptr, nullptr}, {10, "codibgemun", nullptr},
};

// Sums the widths at compile time; the result feeds both the static_assert and the length
// RegistroFixo::Linha checks.
constexpr int Largura()
{
    int total = 0;
    for (const Coluna &c : kColunas)
        total += c.largura;
    return total;
}
// A column added, removed or resized without the total still reaching 613 stops the build here,
// not at run time.
static_assert(Largura() == 613);

} // namespace

// Rows follow the invoices, so a partner repeats once per invoice. A null parcnpjcpf makes length
// null, which falls to '0'. dtnasc joins the parts unpadded: 1990, 1, 1 gives "199011". The period
// bounds :0 and :1 are both inclusive.
QString SqlTerceiros()
{
    // A customer's address is its delivery address with its billing
    // municipality; any other partner's is its own.
    return QStringLiteral(
        "select case when length(parcnpjcpf) <= 11 then '1' else '0' end as personalidade,"
        " parcnpjcpf, pardes, parfan, paremail, parwww,"
        " case when cliparcod is not null then cliruaent else parrua end as rua,"
        " case when cliparcod is not null then clicepent else parcep end as cep,"
        " case when cliparcod is not null then clibaient else parbai end as bairro,"
        " case when cliparcod is not null then clifoneent else parfone end as fone,"
        " case when cliparcod is not null then clifaxent else parfax end as fax,"
        " case when cliparcod is not null then cli_ie_ent else parierg end as ierg,"
        " mun.mundes, mun.muncodibge as codibgemun, mun.munufsigla as uf,"
        " cast(paranonasc as text) || cast(parmesnasc as text) || cast(pardianasc as text) as dtnasc,"
        " case when length(parcnpjcpf) <= 11 then parierg end as rg,"
        " paiscod as pais, paiscodibge as paisibge"
        " from nf"
        " join par on nfparcod = parcod"
        " join opnf on opnfcod = nfopnfcod and opnfsta in ('GC', 'C') and opnftopnfcod in ('VE', 'CO')"
        " and opnfesp = 'NF'"
        " left join cli on cliparcod = parcod"
        " left join forn on forparcod = parcod"
        " left join mun on muncod = case when cliparcod is not null then climuncodcob else parmuncod end"
        " left join uf on ufsigla = mun.munufsigla"
        " left join pais on ufpaiscod = paiscod"
        " where nfdemi between :0 and :1"
        " order by nfempparcod, nfcod");
}

// Traced: "07.100-000" keeps "07100000", loses its lead zero to "7100000", is refilled to
// "07100000" and gives "07100-000". "1234" gives "00001-234".
QString CepTerceiros(const QString &cep)
{
    QString digitos;
    for (const QChar c : cep)
        if (c >= u'0' && c <= u'9')
            digitos += c;
    // Stops at one digit, so an all-zero code keeps a single "0".
    while (digitos.size() > 1 && digitos.startsWith(u'0'))
        digitos.remove(0, 1);
    // Gives "00000-000" for an empty or digit-free code.
    if (digitos.isEmpty())
        digitos = QStringLiteral("0");
    // rightJustified only fills and never cuts, so a code of more than eight digits stays whole,
    // with the hyphen still before its last three.
    digitos = digitos.rightJustified(8, u'0');
    return digitos.left(digitos.size() - 3) + u'-' + digitos.right(3);
}

QString LinhaTerceiros(const QVariantMap &linha)
{
    // Every column is left-aligned and cut to its width, as the layout says;
    // the line still goes through the checked writer of the fixed-width
    // files, which refuses one off its 613 characters.
    RegistroFixo r({QStringLiteral("TRC"), QStringLiteral("parceiro ") + linha.value(QStringLiteral("parcnpjcpf")).toString()});
    // Counts from 1, so the labels match the columns' order in kColunas.
    int numero = 0;
    for (const Coluna &c : kColunas) {
        QString texto;
        if (c.fixo)
            texto = QString::fromLatin1(c.fixo);
        else if (c.campo) {
            const QString campo = QString::fromLatin1(c.campo);
            const QVariant v = linha.value(campo);
            // A null value becomes an empty string, leaving the column blank.
            texto = v.isNull() ? QString() : v.toString();
            // Runs even for a null code, which then comes out as "00000-000".
            if (campo == QStringLiteral("cep"))
                texto = CepTerceiros(texto);
            else if (campo == QStringLiteral("codibgemun"))
                texto = texto.trimmed().isEmpty() ? QStringLiteral("0") : QString::number(texto.toLongLong());
        }
        r.Texto(QStringLiteral("coluna %1").arg(++numero), texto, c.largura);
    }
    // Passes 613, the total the static_assert pins.
    return r.Linha(Largura());
}

QString GeraArquivoTerceiros(const QDate &de, const QDate &ate, const QString &pasta)
{
    // An unknown folder would otherwise put the file wherever the program runs.
    if (pasta.isEmpty() || !QDir(pasta).exists())
        throw Exception(QStringLiteral("A pasta \"%1\" não existe.").arg(pasta));
    ArquivoFixo arquivo(QDir(pasta).filePath(QStringLiteral("Terceiros.txt")));
    // The two dates bind to :0 and :1 in that order.
    auto q = AbreConsulta(SqlTerceiros(), QVariantList{de, ate});
    for (; !q->Eof(); q->Next()) {
        QVariantMap linha;
        // Lower-casing the names is needed because LinhaTerceiros looks its columns up in lower
        // case; a null stays null so that column is left blank.
        for (TField *f : q->Fields())
            linha.insert(f->FieldName().toLower(), f->IsNull() ? QVariant() : QVariant(f->AsString()));
        arquivo.Linha(LinhaTerceiros(linha));
    }
    // A period without invoices still reaches this line and leaves an empty file.
    arquivo.Fecha();
    return arquivo.Caminho();
}

} // namespace kv::fiscal
