/*
 * Keeps the products of a service record in memory, and saves, deletes, loads and searches records
 * with their items. ItensFicha holds one item per product with a running total, which GravaFicha
 * stores as the record's value. CarregaFicha fills it from the stored items and reads the record's
 * launch stamp as its version. ConfereFicha checks the required fields before a save. GravaFicha
 * then writes the record and brings the stored items in line with the ones in memory, refusing an
 * update once the stored stamp no longer matches the loaded version.
 */
#include "commercial/visits/FichaAtendimento.h"

#include "commercial/visits/Transacao.h"
#include "core/RotinasNumero.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "registers/RotinasCadastros.h"

#include <QSet>

#include <algorithm>

namespace kv {

// Items are keyed by product. A new product is appended and its value added. An existing one is
// replaced and the total moves by the difference, so with product 5 at 10, entering it again at 15
// raises the total by 5.
void ItensFicha::Entra(const ItemFicha &item)
{
    auto it = std::find_if(m_itens.begin(), m_itens.end(), [&](const ItemFicha &i) { return i.produto == item.produto; });
    if (it == m_itens.end()) {
        m_itens.push_back(item);
        m_total = m_total + item.valor;
        return;
    }
    m_total = m_total + (item.valor - it->valor);
    *it = item;
}

// A product that is not held changes nothing.
void ItensFicha::Remove(int produto)
{
    auto it = std::find_if(m_itens.begin(), m_itens.end(), [&](const ItemFicha &i) { return i.produto == produto; });
    if (it == m_itens.end())
        return;
    m_total = m_total - it->valor;
    m_itens.erase(it);
}

// Null when absent. The pointer is into the vector, so a later Entra, Remove or Carrega can
// invalidate it.
const ItemFicha *ItensFicha::Item(int produto) const
{
    for (const ItemFicha &i : m_itens)
        if (i.produto == produto)
            return &i;
    return nullptr;
}

// Starts from no items and a zero total, then enters each one. A product repeated in itens keeps
// its last entry, and the total counts it once.
void ItensFicha::Carrega(std::vector<ItemFicha> itens)
{
    m_itens.clear();
    m_total = Decimal();
    for (const ItemFicha &i : itens)
        Entra(i);
}

namespace {

// A number the field must hold, above zero; a text that is no number gives
// the conversion's own message.
bool positivo(const QString &texto)
{
    return !texto.trimmed().isEmpty() && StrToInt(texto.trimmed()) > 0;
}

} // namespace

// Returns the message of the first missing field, in this order, or an empty string when all are
// given. Protocol, invoice number and series must be numbers above zero, and at least one product
// is required.
QString ConfereFicha(const Ficha &f, const ItensFicha &itens)
{
    if (!positivo(f.protocolo))
        return QStringLiteral("Informe o protocolo.");
    if (f.cliente <= 0)
        return QStringLiteral("Informe o cliente.");
    if (f.consumidor <= 0)
        return QStringLiteral("Informe o consumidor final.");
    if (!positivo(f.nota))
        return QStringLiteral("Informe a nota.");
    if (!positivo(f.serie))
        return QStringLiteral("Informe a serie da nota.");
    if (f.departamento <= 0)
        return QStringLiteral("Informe qual o departamento responsável.");
    if (!f.encaminhamento.isValid())
        return QStringLiteral("Informe data do encaminhamento.");
    if (f.reclamante.trimmed().isEmpty())
        return QStringLiteral("Informe o reclamante.");
    if (f.canal.trimmed().isEmpty())
        return QStringLiteral("Informe o canal de atendimento.");
    if (itens.Itens().empty())
        return QStringLiteral("Informe o produto.");
    return {};
}

// Returns the record's code. f receives the new code and, when finalizado, the status "FA".
int GravaFicha(Ficha &f, const ItensFicha &itens, int empresa, int usuario)
{
    NumaTransacaoVisitas([&] {
        // A code of 0 or less means a new record, numbered from the sequence seq_fa.
        const bool nova = f.codigo <= 0;
        const int codigo = nova ? RetornaValor(QStringLiteral("select nextval ('seq_fa')")).toInt() : f.codigo;
        if (f.finalizado)
            f.status = QStringLiteral("FA");
        // Positions match the insert's :0 to :16. A closing date is sent only for a finished
        // record, null otherwise.
        const QVariantList valores{codigo,
                                   empresa,
                                   usuario,
                                   f.protocolo.trimmed(),
                                   f.finalizado ? QVariant(f.fechamento.toString(Qt::ISODate)) : QVariant(),
                                   f.cliente,
                                   f.consumidor,
                                   StrToInt(f.nota.trimmed()),
                                   f.serie.trimmed(),
                                   QVariant::fromValue(itens.Total()),
                                   f.canal,
                                   f.encaminhamento.toString(Qt::ISODate),
                                   f.departamento,
                                   f.reclamante,
                                   QString(f.finalizado ? QLatin1Char('S') : QLatin1Char('N')),
                                   f.status,
                                   f.url};
        // In both statements fadtlanc is set by now(), not bound.
        if (nova)
            ExecutaComValores(QStringLiteral("insert into fa (facod,faempparcod,facadusuparcod,faprotocolo,fadtlanc,"
                                             "fadtfech,facliparcod,facfparcod,fanfnum,fanfserie,favl,facanal,"
                                             "fadtencaminhamento,fadepecod,fareclamante,fafinalizado,fasta,faurl) "
                                             "values (:0,:1,:2,:3,now(),:4,:5,:6,:7,:8,:9,:10,:11,:12,:13,:14,:15,"
                                             ":16)"),
                              valores);
        else {
            // The parameters bind in the order they appear: the key and the
            // record as loaded last. Every save stamps the launch moment, so
            // a record saved, closed or deleted by another workstation since
            // this one was loaded is not written over.
            QVariantList alteracao = valores.mid(1);
            alteracao << codigo << f.versao;
            // Unless exactly one row changes, kFichaAlteradaPorOutro is thrown from inside the
            // transaction body.
            if (ExecutaComValores(QStringLiteral("update fa set faempparcod=:0,facadusuparcod=:1,faprotocolo=:2,"
                                                 "fadtlanc=now(),fadtfech=coalesce(cast(:3 as date),fadtfech),"
                                                 "facliparcod=:4,facfparcod=:5,fanfnum=:6,fanfserie=:7,favl=:8,"
                                                 "facanal=:9,fadtencaminhamento=:10,fadepecod=:11,fareclamante=:12,"
                                                 "fafinalizado=:13,fasta=:14,faurl=:15 where facod=:16 and "
                                                 "coalesce(cast(fadtlanc as varchar), '') = :17"),
                                  alteracao)
                != 1)
                throw Exception(QString::fromUtf8(kFichaAlteradaPorOutro));
        }
        // The items by key: the removed ones go, the others are written.
        QVariantList produtos;
        for (const ItemFicha &i : itens.Itens())
            produtos << i.produto;
        // The record's stored product codes. For a new record the set is empty, so every item is
        // inserted.
        QSet<int> guardados;
        const auto q = AbreConsulta(QStringLiteral("select faiprocod from fai where faifacod=:0"), codigo);
        for (; !q->Eof(); q->Next())
            guardados.insert(q->Fields()[0]->AsInteger());
        // Stored products no longer held in memory are deleted before the rest are updated or
        // inserted.
        for (const int p : guardados)
            if (!itens.Item(p))
                ExecutaComValores(QStringLiteral("delete from fai where faifacod=:0 and faiprocod=:1"), {codigo, p});
        for (const ItemFicha &i : itens.Itens()) {
            if (guardados.contains(i.produto))
                ExecutaComValores(QStringLiteral("update fai set faiprovl=:0,faidefeito=:1,faiobs=:2 where faifacod=:3 "
                                                 "and faiprocod=:4"),
                                  {QVariant::fromValue(i.valor), i.defeito, i.observacao, codigo, i.produto});
            else
                ExecutaComValores(QStringLiteral("insert into fai (faifacod,faiprocod,faiprovl,faidefeito,faiobs) "
                                                 "values (:0,:1,:2,:3,:4)"),
                                  {codigo, i.produto, QVariant::fromValue(i.valor), i.defeito, i.observacao});
        }
        // Set only after every write has run, so a statement that throws leaves f.codigo as it
        // was.
        f.codigo = codigo;
    });
    return f.codigo;
}

void ExcluiFicha(int codigo)
{
    // Its products go with it: no item is left without its record.
    NumaTransacaoVisitas([&] {
        // Items are deleted before the record. A code that matches nothing deletes no row.
        ExecutaComValores(QStringLiteral("delete from fai where faifacod=:0"), {codigo});
        ExecutaComValores(QStringLiteral("delete from fa where facod=:0"), {codigo});
    });
}

// When codigo matches no record, returns a default-constructed Ficha and leaves itens as they
// were.
Ficha CarregaFicha(int codigo, ItensFicha &itens)
{
    Ficha f;
    const auto q = AbreConsulta(QStringLiteral("select facod,faprotocolo,facliparcod,facfparcod,fanfnum,fanfserie,"
                                               "fareclamante,facanal,fadtencaminhamento,fadepecod,fafinalizado,"
                                               "fadtfech,faurl,fasta,coalesce(cast(fadtlanc as varchar), '') as "
                                               "versao from fa where facod=:0"),
                                codigo);
    if (q->Eof())
        return f;
    auto c = [&](const char *n) { return q->FieldByName(QLatin1String(n)); };
    f.codigo = c("facod")->AsInteger();
    f.protocolo = c("faprotocolo")->AsString();
    f.cliente = c("facliparcod")->AsInteger();
    f.consumidor = c("facfparcod")->AsInteger();
    f.nota = c("fanfnum")->AsString();
    f.serie = c("fanfserie")->AsString();
    f.reclamante = c("fareclamante")->AsString();
    f.canal = c("facanal")->AsString();
    f.encaminhamento = c("fadtencaminhamento")->AsDateTime().date();
    f.departamento = c("fadepecod")->AsInteger();
    f.finalizado = c("fafinalizado")->AsString() == QLatin1String("S");
    // The closed record shows its stored closing date.
    f.fechamento = c("fadtfech")->IsNull() ? QDate() : c("fadtfech")->AsDateTime().date();
    f.url = c("faurl")->AsString();
    f.status = c("fasta")->AsString();
    // The launch stamp as text, '' when null, is the version GravaFicha compares on update.
    f.versao = c("versao")->AsString();
    std::vector<ItemFicha> lidos;
    // The left join keeps items whose product has no pro row; items come ordered by product code.
    const auto i = AbreConsulta(QStringLiteral("select faiprocod,prodes,faiprovl,faidefeito,faiobs from fai left join "
                                               "pro on procod=faiprocod where faifacod=:0 order by faiprocod"),
                                codigo);
    for (; !i->Eof(); i->Next())
        lidos.push_back({i->Fields()[0]->AsInteger(), i->Fields()[1]->AsString(), i->Fields()[2]->AsDecimal(),
                         i->Fields()[3]->AsString(), i->Fields()[4]->AsString()});
    // The in-memory total is rebuilt from the item values, not read from favl.
    itens.Carrega(std::move(lidos));
    return f;
}

// Returns only the text, and the caller binds :0 as the LIKE pattern. The inner join with par
// leaves out records whose customer has no partner row. Rows come by protocol, highest first.
QString BuscaFichas()
{
    return QStringLiteral("select facod,faempparcod , parcod as Clicod, pardes as Descrição, faprotocolo as "
                          "Protocolo,fadtlanc as DtLançamento,  fadtfech as DtFechamento, fasta as Status from fa "
                          "join par on facliparcod = parcod where faprotocolo like :0 order by faprotocolo desc");
}

} // namespace kv
