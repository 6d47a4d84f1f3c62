/*
 * Ties the four classification levels of a screen together through one shared statement provider
 * and two chains of calls. The constructor gives each level's button its Buscar handler and a
 * TCriadorLookup whose statements come from RetornaSQL. RetornaSQL narrows each level by the codes
 * typed in the levels above it. A lookup that succeeds fills the levels above through the
 * Preencher chain, each step reading the parent's code and description from the child's code. It
 * then empties the levels below through the Limpar chain, and the four Nivel triples are the only
 * state these calls share.
 */
#include "registers/TCriadorLookUpDepartamentalizacao.h"

#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TextoControles.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

QString LerCodigoNivel(QWidget *edit)
{
    if (auto *db = qobject_cast<TDBEdit *>(edit))
        return db->Text();
    if (auto *e = qobject_cast<TEdit *>(edit))
        return e->Text();
    return QString();
}

// A data-aware edit is written through kv::EsvaziaCodigo for empty text and kv::DefineCodigo
// otherwise; a plain edit takes the text as it is.
void GravarCodigoNivel(QWidget *edit, const QString &texto)
{
    if (qobject_cast<TDBEdit *>(edit))
        texto.isEmpty() ? kv::EsvaziaCodigo(edit) : kv::DefineCodigo(edit, texto);
    else if (auto *e = qobject_cast<TEdit *>(edit))
        e->SetText(texto);
}

TCriadorLookUpDepartamentalizacao::TCriadorLookUpDepartamentalizacao(
    QWidget *depCod, QWidget *depDes, TBitBtn *depBotao, QWidget *secCod, QWidget *secDes, TBitBtn *secBotao,
    QWidget *catCod, QWidget *catDes, TBitBtn *catBotao, QWidget *scatCod, QWidget *scatDes, TBitBtn *scatBotao)
    : m_dep{depCod, depDes, depBotao}, m_sec{secCod, secDes, secBotao}, m_cat{catCod, catDes, catBotao},
      m_scat{scatCod, scatDes, scatBotao}
{
    // The buttons get their handlers first, so each lookup keeps them for a
    // click and for a typed code confirmed on leaving its edit.
    depBotao->OnClick = [this](TObject *s) { BuscarDepartamento(s); };
    secBotao->OnClick = [this](TObject *s) { BuscarSecao(s); };
    catBotao->OnClick = [this](TObject *s) { BuscarCategoria(s); };
    scatBotao->OnClick = [this](TObject *s) { BuscarSubCategoria(s); };
    // One provider serves all four lookups; RetornaSQL tells them apart by comparing the sender
    // with each level's code edit, so it answers only for a sender that is one of those edits.
    auto provedor = [this](QObject *s, quint8 tipo, QString &sql) { RetornaSQL(s, tipo, sql); };
    LookupDepartamento = new TCriadorLookup(depCod, {depDes}, depBotao, provedor);
    LookupSecao = new TCriadorLookup(secCod, {secDes}, secBotao, provedor);
    LookupCategoria = new TCriadorLookup(catCod, {catDes}, catBotao, provedor);
    LookupSubCategoria = new TCriadorLookup(scatCod, {scatDes}, scatBotao, provedor);
}

QString TCriadorLookUpDepartamentalizacao::restricao(const Nivel &nivel, const char *coluna)
{
    // The code goes into the statement as a number: whatever else the edit
    // holds never reaches the server as text.
    bool ok = false;
    const qlonglong codigo = LerCodigoNivel(nivel.codigo).trimmed().toLongLong(&ok);
    // An empty edit adds no restriction, so the list then spans every parent.
    if (LerCodigoNivel(nivel.codigo).isEmpty())
        return QString();
    // Example: "12" gives " and secpdeppcod = 12"; "1a", or blanks only, fail the conversion and
    // give " and secpdeppcod = -1".
    return QStringLiteral(" and %1 = %2").arg(QLatin1String(coluna)).arg(ok ? codigo : -1);
}

void TCriadorLookUpDepartamentalizacao::RetornaSQL(QObject *Sender, quint8 tipo, QString &sql) const
{
    // Any other kind, or a sender that is none of the four code edits, leaves sql as it came.
    if (tipo != 1 && tipo != 2)
        return;
    const bool porCodigo = tipo == 1;
    if (Sender == m_dep.codigo) {
        // The department has no level above it, so its statements take no restriction; by code
        // returns only the description, while the list returns the code first.
        sql = porCodigo ? QStringLiteral("select deppdes from depp where deppcod=:0 order by deppdes")
                        : QStringLiteral("select deppcod as Codigo,deppdes as Descrição from depp where deppdes "
                                         "like :0 order by deppdes");
    } else if (Sender == m_sec.codigo) {
        // A section is kept to the department typed above it through its own secpdeppcod column.
        const QString r = restricao(m_dep, "secpdeppcod");
        sql = porCodigo ? QStringLiteral("select secpdes from secp where secpcod=:0 ") + r
                        : QStringLiteral("select secpcod as Codigo, secpdes as Descricao, deppcod as Cod_Dep,"
                                         "deppdes as Des_Dep from secp join depp on deppcod = secpdeppcod where "
                                         "(secpdes like :0) ") +
                              r + QStringLiteral(" order by secpdes");
    } else if (Sender == m_cat.codigo) {
        // Both upper levels restrict the category; the joins up to depp let the department
        // restriction name deppcod.
        const QString r = restricao(m_sec, "secpcod") + restricao(m_dep, "deppcod");
        sql = porCodigo ? QStringLiteral("select catdes from cat join secp on secpcod = catsecpcod join depp on "
                                         "deppcod = secpdeppcod where catcod = :0 ") +
                              r
                        : QStringLiteral("select  catcod as Código, catdes as Descricao, secpcod as Cod_Sec,"
                                         "secpdes as Des_Sec, deppcod as Cod_Dep, deppdes as Des_Dep from cat join "
                                         "secp on secpcod = catsecpcod join depp on deppcod = secpdeppcod where "
                                         "(catdes like :0) ") +
                              r + QStringLiteral(" order by catdes");
    } else if (Sender == m_scat.codigo) {
        const QString r = restricao(m_cat, "catcod") + restricao(m_sec, "secpcod") + restricao(m_dep, "deppcod");
        // Both statements share this join, so the three restrictions can name catcod, secpcod and
        // deppcod in either; each restriction starts with " and", so it follows the where clause
        // directly.
        const QString juncao = QStringLiteral(" from scat join cat on catcod = scatcatcod join secp on secpcod = "
                                              "catsecpcod join depp on deppcod = secpdeppcod ");
        sql = porCodigo ? QStringLiteral("select scatdes") + juncao + QStringLiteral("where scatcod=:0 ") + r
                        : QStringLiteral("select scatcod as Codigo, scatdes as Descricao, catcod as Cod_Cat, "
                                         "catdes as Des_Cat, secpcod as Cod_Sec, secpdes as Des_Sec, deppcod as "
                                         "Cod_Dep, deppdes as Des_Dep") +
                              juncao + QStringLiteral("where scatdes like :0 ") + r +
                              QStringLiteral(" order by scatdes");
    }
}

void TCriadorLookUpDepartamentalizacao::BuscarDepartamento(TObject *Sender)
{
    // A lookup that reports failure leaves the lower levels as they are; a chosen department
    // clears section, category and subcategory.
    if (!LookupDepartamento->ExecutarLookup(Sender))
        return;
    LimparSecao();
}

void TCriadorLookUpDepartamentalizacao::BuscarSecao(TObject *Sender)
{
    if (!LookupSecao->ExecutarLookup(Sender))
        return;
    // The parent is filled before the lower levels are cleared.
    PreencherDepartamento();
    LimparCategoria();
}

void TCriadorLookUpDepartamentalizacao::BuscarCategoria(TObject *Sender)
{
    if (!LookupCategoria->ExecutarLookup(Sender))
        return;
    // PreencherSecao goes on to the department, so a chosen category fills both levels above it.
    PreencherSecao();
    LimparSubCategoria();
}

void TCriadorLookUpDepartamentalizacao::BuscarSubCategoria(TObject *Sender)
{
    if (!LookupSubCategoria->ExecutarLookup(Sender))
        return;
    PreencherCategoria();
}

// Returns false and writes nothing when any step fails, which stops the chain upward at that
// level.
bool TCriadorLookUpDepartamentalizacao::preencher(const Nivel &filho, const Nivel &pai, const QString &sql)
{
    const QString texto = LerCodigoNivel(filho.codigo);
    if (texto.isEmpty())
        return false;
    if (auto *db = qobject_cast<TDBEdit *>(filho.codigo)) {
        // A record being browsed is never changed behind the user's back.
        TDataSet *ds = db->DataSource() ? db->DataSource()->DataSet() : nullptr;
        if (!ds || (ds->State() != dsInsert && ds->State() != dsEdit))
            return false;
    } else if (!qobject_cast<TEdit *>(filho.codigo)) {
        return false;
    }
    bool ok = false;
    const int codigo = texto.trimmed().toInt(&ok);
    if (!ok)
        return false;
    // The statement must return the parent's code and description in that order; fewer than two
    // values write nothing.
    const QVariantList linha = RetornaValor(sql, codigo).toList();
    if (linha.size() < 2)
        return false;
    // A code of 0 or less empties the parent's code edit while the description is still written: a
    // row (0, "X") leaves the code empty and shows "X".
    GravarCodigoNivel(pai.codigo, linha[0].toInt() > 0 ? linha[0].toString() : QString());
    kv::DefineTextoControle(pai.descricao, linha[1].toString());
    return true;
}

void TCriadorLookUpDepartamentalizacao::PreencherCategoria()
{
    // Each level goes on upward only when its own fill succeeded: subcategory to category, then
    // category to section, then section to department.
    if (preencher(m_scat, m_cat,
                  QStringLiteral("select catcod,catdes from cat join scat on scatcatcod = catcod where scatcod =:0 ")))
        PreencherSecao();
}

void TCriadorLookUpDepartamentalizacao::PreencherSecao()
{
    if (preencher(m_cat, m_sec,
                  QStringLiteral("select secpcod,secpdes from secp join cat on catsecpcod = secpcod where catcod =:0 ")))
        PreencherDepartamento();
}

void TCriadorLookUpDepartamentalizacao::PreencherDepartamento()
{
    // The department is the top level, so the chain ends here whatever the result.
    preencher(m_sec, m_dep,
              QStringLiteral("select deppcod,deppdes from depp join secp on secpdeppcod = deppcod where secpcod =:0 "));
}

void TCriadorLookUpDepartamentalizacao::limpar(const Nivel &nivel)
{
    GravarCodigoNivel(nivel.codigo, QString());
    kv::DefineTextoControle(nivel.descricao, QString());
}

void TCriadorLookUpDepartamentalizacao::LimparSecao()
{
    // Clearing runs top-down: section, then category, then subcategory.
    limpar(m_sec);
    LimparCategoria();
}

void TCriadorLookUpDepartamentalizacao::LimparCategoria()
{
    limpar(m_cat);
    LimparSubCategoria();
}

void TCriadorLookUpDepartamentalizacao::LimparSubCategoria()
{
    limpar(m_scat);
}
