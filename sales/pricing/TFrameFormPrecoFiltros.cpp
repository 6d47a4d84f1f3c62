/*
 * Builds a frame of product, price and price-book filters, and wires each code field to a lookup
 * that fills its description from the database. Helpers in framefiltros lay out a label, code
 * edit, search button and description box for each field, and create the date periods and combos.
 * The constructor stores the widgets in members and attaches TCriadorLookup objects: some use
 * fixed SQL, some generate it from a table, key and description column, and two build it when the
 * lookup runs. The book lookup reads the RCA and customer-group fields at that moment, and
 * choosing either of those through its button empties the book. LimpaFiltros and HabilitaFiltros
 * reset and lock the fields.
 */
#include "sales/pricing/TFrameFormPrecoFiltros.h"

#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TFrameValorMinMax.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/StdCtrls.h"
#include "sales/pricing/FiltrosPreco.h"

namespace framefiltros {

// cbPrecoCampo uses this list as it is, while cbCPA and cbCPB put "Sem Filtro" first, so "Preço
// Atual" is index 0 in the first and index 1 in the other two.
const QStringList CamposPreco{QStringLiteral("Preço Atual"),  QStringLiteral("Preço Futuro"),
                              QStringLiteral("Preço Ideal"),  QStringLiteral("Margem Atual"),
                              QStringLiteral("Margem Futura"), QStringLiteral("Margem Ideal")};

struct Campo {
    TEdit *codigo;
    TEdit *descricao;
    TBitBtn *botao;
};

// Layout is relative to x: the label at x, the code at x+92 (60 wide), the button at x+154 and the
// description at x+180 (220 wide). With x = 6 these are 98, 160 and 186; a maximo of 0 leaves the
// edit's default length.
Campo campo(QWidget *pai, const QString &rotulo, const char *codigo, const char *descricao, const char *botao,
            int x, int y, int maximo = 0)
{
    kv::RotuloEm(pai, rotulo, x, y + 3, 90);
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(codigo));
    e->SetBounds(x + 92, y, 60, 22);
    if (maximo > 0)
        e->SetMaxLength(maximo);
    TBitBtn *b = kv::BotaoBusca(pai, botao, x + 154, y);
    TEdit *d = kv::CaixaDescricao(pai, descricao, x + 180, y, 220);
    d->SetColor(clInfoBk);
    return {e, d, b};
}

// alvos are the widgets that receive the lookup's result, and the short overload below fills only
// the field's own description.
TCriadorLookup *liga(const Campo &c, QList<QWidget *> alvos, TProvedorSQL provedor)
{
    return new TCriadorLookup(c.codigo, alvos, c.botao, std::move(provedor));
}

TCriadorLookup *liga(const Campo &c, TProvedorSQL provedor)
{
    return liga(c, {c.descricao}, std::move(provedor));
}

// The description column is aliased "descricao", so every generated lookup returns its text under
// the same name.
TProvedorSQL gerado(const char *tabela, const char *chave, const char *descricao)
{
    return TCriadorSQL(QString::fromLatin1(tabela), QString::fromLatin1(chave),
                       QString::fromLatin1(descricao) + QStringLiteral(" as descricao"))
        .Provedor();
}

TDateTimePicker *data(QWidget *pai, const char *nome, int x, int y)
{
    auto *d = new TDateTimePicker(pai);
    d->SetName(QString::fromLatin1(nome));
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->SetBounds(x, y, 100, 22);
    // Each date picker made here also gets a TCompCtrl attached to it.
    new TCompCtrl(d);
    return d;
}

TComboBox *combo(QWidget *pai, const char *nome, const QStringList &itens, int x, int y, int largura)
{
    return kv::ComboLista(pai, nome, itens, x, y, largura);
}

TCheckBox *qualquerData(QWidget *pai, const char *nome, int x, int y)
{
    auto *c = new TCheckBox(pai, QStringLiteral("Qualquer Data"));
    c->SetName(QString::fromLatin1(nome));
    // The box starts ticked, so a new period means any date.
    c->SetChecked(true);
    c->SetBounds(x, y, 110, 20);
    return c;
}

// A period: its kind, "Qualquer Data" (ticked) and the two dates below.
struct Periodo {
    TComboBox *combo;
    TCheckBox *qualquer;
    TDateTimePicker *inicio, *fim;
};

struct NomesPeriodo {
    const char *combo, *qualquer, *inicio, *fim;
};

Periodo periodo(QWidget *pai, const NomesPeriodo &nomes, const QString &tipo, int y)
{
    kv::RotuloEm(pai, QStringLiteral("Período"), 6, y + 3, 90);
    // The combo holds one item, the period's kind; the two dates sit 24 pixels below it, side by
    // side.
    return {combo(pai, nomes.combo, {tipo}, 98, y, 170), qualquerData(pai, nomes.qualquer, 274, y + 1),
            data(pai, nomes.inicio, 98, y + 24), data(pai, nomes.fim, 204, y + 24)};
}

// A button that, after a row was chosen, empties the book: the books on
// offer follow the representative and the customer group. A code typed in
// the field keeps the book.
void esvaziaLivroAoEscolher(TCriadorLookup *lookup, TBitBtn *botao, TEdit *livro, TEdit *livroDes)
{
    // This replaces the button's OnClick. When ExecutarLookup returns false, for example when
    // nothing was chosen, both book fields keep their text.
    botao->OnClick = [lookup, livro, livroDes](TObject *s) {
        if (lookup->ExecutarLookup(s)) {
            livro->SetText(QString());
            livroDes->SetText(QString());
        }
    };
}

// A whole number of a code field as a statement term; empty otherwise.
QString termo(const TEdit *e)
{
    // A code that is no whole number is refused, never taken as none.
    if (e->Text().trimmed().isEmpty())
        return QString();
    // For example, "7" gives "7", while blank or spaces-only text gives an empty string without
    // any conversion being tried.
    return QString::number(TextoParaInteiro(e->Text()));
}

} // namespace framefiltros

namespace ff = framefiltros;

TFrameFormPrecoFiltros::TFrameFormPrecoFiltros(QWidget *parent) : TFrame(parent)
{
    SetName(QStringLiteral("FrameFormPrecoFiltros"));
    resize(880, 420);

    gbProduto = new TGroupBox(this, QStringLiteral("Filtros de Produto"));
    gbProduto->SetName(QStringLiteral("gbProduto"));
    gbProduto->SetBounds(4, 4, 420, 330);
    QWidget *p = gbProduto;
    // Rows step down 26 pixels, and only Fornecedor and Família limit their codes to 8 characters.
    ff::Campo forn = ff::campo(p, QStringLiteral("Fornecedor"), "EditForn", "EditForDes", "bbForn", 6, 20, 8);
    ff::Campo dep = ff::campo(p, QStringLiteral("Departamento"), "EditDepCod", "EditDepDes", "bbDepP", 6, 46);
    ff::Campo sec = ff::campo(p, QStringLiteral("Seção"), "EditSecpCod", "EditSecpDes", "bbSec", 6, 72);
    ff::Campo cat = ff::campo(p, QStringLiteral("Categoria"), "EditCatCod", "EditCatDes", "bbCat", 6, 98);
    ff::Campo scat = ff::campo(p, QStringLiteral("SubCategoria"), "EditScatCod", "EditScatDes", "bbSCat", 6, 124);
    ff::Campo fam = ff::campo(p, QStringLiteral("Família"), "EditFamCod", "EditFamDes", "bbFam", 6, 150, 8);
    ff::Campo pro = ff::campo(p, QStringLiteral("Produto"), "EditProCod", "EditProDes", "bbPro", 6, 176);
    // The packaging box takes the description column at y 200, between product and brand, and the
    // product lookup fills it as its second target.
    EditUveDes = kv::CaixaDescricao(p, "EditUveDes", 186, 200, 220);
    EditUveDes->SetColor(clInfoBk);
    ff::Campo marca = ff::campo(p, QStringLiteral("Marca"), "EditMarcaCod", "EditMarcaDes", "bbMarca", 6, 228);
    ff::Campo app = ff::campo(p, QStringLiteral("Aplicação"), "EditAppCod", "EditAppDes", "bbApp", 6, 254);
    const ff::Periodo prod = ff::periodo(p, {"cbProd", "CBQ", "DTI_Prod", "DTF_Prod"},
                                         QStringLiteral("Dt. Emissão Últ. entrada"), 280);
    cbProd = prod.combo, CBQ = prod.qualquer, DTI_Prod = prod.inicio, DTF_Prod = prod.fim;
    // Of the combos, only cbProd gets a TCompCtrl of its own.
    new TCompCtrl(cbProd);

    gbPreco = new TGroupBox(this, QStringLiteral("Filtros de Preço"));
    gbPreco->SetName(QStringLiteral("gbPreco"));
    gbPreco->SetBounds(430, 4, 440, 330);
    QWidget *q = gbPreco;
    ff::Campo uf = ff::campo(q, QStringLiteral("UF(Estado)"), "EditUFSigla", "EditUFDes", "bbUF", 6, 20);
    ff::Campo emp = ff::campo(q, QStringLiteral("Empresa"), "EditEmpCod", "EditEmpDes", "bbEmp", 6, 46);
    ff::Campo rca = ff::campo(q, QStringLiteral("RCA"), "EditRCACod", "EditRCADes", "bbRCA", 6, 72);
    ff::Campo grupo = ff::campo(q, QStringLiteral("Grupo Cliente"), "EditGrupoCliCod", "EditGrupoCliDes", "bbGrupoCli", 6, 98);
    kv::RotuloEm(q, QStringLiteral("Busca por Preços"), 6, 130, 120);
    cbPrecoCampo = ff::combo(q, "cbPrecoCampo", ff::CamposPreco, 6, 148, 120);
    FrameValorMinMax1 = new TFrameValorMinMax(q);
    FrameValorMinMax1->SetName(QStringLiteral("FrameValorMinMax1"));
    FrameValorMinMax1->move(130, 146);
    kv::RotuloEm(q, QStringLiteral("Comparativo de Preços"), 6, 180, 160);
    // Both sides of the comparison offer "Sem Filtro" ahead of the price fields.
    cbCPA = ff::combo(q, "cbCPA", QStringList{QStringLiteral("Sem Filtro")} + ff::CamposPreco, 6, 198, 120);
    cbCPOperador = ff::combo(q, "cbCPOperador",
                         {QStringLiteral("Igual"), QStringLiteral("Diferente"), QStringLiteral("Maior que:"),
                          QStringLiteral("Menor que:"), QStringLiteral("Maior ou igual a:"),
                          QStringLiteral("Menor ou igual a:")},
                         130, 198, 130);
    cbCPB = ff::combo(q, "cbCPB", QStringList{QStringLiteral("Sem Filtro")} + ff::CamposPreco, 264, 198, 120);
    const ff::Periodo preco = ff::periodo(q, {"cbAlteracaoPreco", "checkUltAltPreco", "DTI_Preco", "DTF_Preco"},
                                          QStringLiteral("Dt. Última alteração Prec."), 230);
    cbAlteracaoPreco = preco.combo, checkUltAltPreco = preco.qualquer, DTI_Preco = preco.inicio,
    DTF_Preco = preco.fim;

    gbLivro = new TGroupBox(this, QStringLiteral("Livro de Preços"));
    gbLivro->SetName(QStringLiteral("gbLivro"));
    gbLivro->SetBounds(4, 340, 866, 52);
    ff::Campo lp = ff::campo(gbLivro, QStringLiteral("Livro"), "EditLPCod", "EditLPDes", "bbLP", 6, 20);

    // The members are assigned only after every field exists, so the lookups and helpers below can
    // refer to them.
    EditForn = forn.codigo, EditForDes = forn.descricao, bbForn = forn.botao;
    EditDepCod = dep.codigo, EditDepDes = dep.descricao, bbDepP = dep.botao;
    EditSecpCod = sec.codigo, EditSecpDes = sec.descricao, bbSec = sec.botao;
    EditCatCod = cat.codigo, EditCatDes = cat.descricao, bbCat = cat.botao;
    EditScatCod = scat.codigo, EditScatDes = scat.descricao, bbSCat = scat.botao;
    EditFamCod = fam.codigo, EditFamDes = fam.descricao, bbFam = fam.botao;
    EditProCod = pro.codigo, EditProDes = pro.descricao, bbPro = pro.botao;
    EditMarcaCod = marca.codigo, EditMarcaDes = marca.descricao, bbMarca = marca.botao;
    EditAppCod = app.codigo, EditAppDes = app.descricao, bbApp = app.botao;
    EditUFSigla = uf.codigo, EditUFDes = uf.descricao, bbUF = uf.botao;
    EditEmpCod = emp.codigo, EditEmpDes = emp.descricao, bbEmp = emp.botao;
    EditRCACod = rca.codigo, EditRCADes = rca.descricao, bbRCA = rca.botao;
    EditGrupoCliCod = grupo.codigo, EditGrupoCliDes = grupo.descricao, bbGrupoCli = grupo.botao;
    EditLPCod = lp.codigo, EditLPDes = lp.descricao, bbLP = lp.botao;

    // All four pickers start at the server's current time; with both "Qualquer Data" boxes ticked,
    // the periods stay unused until unticked.
    const QDateTime agora = DataHoraServidor();
    for (TDateTimePicker *d : {DTI_Prod, DTF_Prod, DTI_Preco, DTF_Preco})
        d->SetDateTime(agora);

    // The name search lists only par rows with parsit 'A', joined to forn and mun for the city,
    // while the code lookup has no parsit condition.
    ff::liga(forn, kv::ProvedorFixo(
                   QStringLiteral("Select pardes from par      join forn on parcod = :0                   and parcod = "
                                  "forparcod Order By pardes"),
                   QStringLiteral("Select parcod as Código, pardes as Razão_Social , parfan as Fantasia, parcnpjcpf "
                                  "as CNPJ , parierg as Inscricao , cast((mundes||'-'||munufsigla) as varchar) as "
                                  "Cidade from par join forn on pardes like :0 and parcod = forparcod join mun on "
                                  "parmuncod=muncod where parsit='A' Order By pardes")));
    ff::liga(fam, kv::ProvedorFixo(QStringLiteral("select distinct famdes as Descrição from fam      join pro on famcod = "
                                              "profamcod where famcod =:0 "),
                               QStringLiteral("select distinct famcod as CodFam,famdes as Descrição from fam      join "
                                              "pro on famcod = profamcod where cast(famdes as varchar(40)) like :0 "
                                              "order by famdes")));
    ff::liga(dep, ff::gerado("depp", "deppcod", "deppdes"));
    ff::liga(sec, ff::gerado("secp", "secpcod", "secpdes"));
    ff::liga(cat, ff::gerado("cat", "catcod", "catdes"));
    ff::liga(scat, ff::gerado("scat", "scatcod", "scatdes"));
    ff::liga(marca, ff::gerado("marcas", "marcascod", "marcasdes"));
    ff::liga(app, ff::gerado("app", "appcod", "appdes"));
    // The UF key is ufsigla, not a numeric code, and this is the only lookup here that turns
    // SoDigitos off.
    ff::liga(uf, ff::gerado("uf", "ufsigla", "ufdes"))->SoDigitos = false;
    TCriadorLookup *lookupGrupo = ff::liga(grupo, ff::gerado("cliente_grupo", "cg_codigo", "cg_descricao"));

    // Type 1 looks up by code and type 2 searches by description, capped at 100 rows; other types
    // leave sql as given. Both joins require an est row of the session's company with estdispven
    // 'S' and a uve row of uvetipo 'P', so a product without them is not found.
    LookupPro = ff::liga(pro, {EditProDes, EditUveDes}, [](QObject *, quint8 tipo, QString &sql) {
        // The current company is a number of the session, not typed text.
        const QString base = QStringLiteral(" from pro join est on estprocod = procod and estempparcod = ")
                             + QString::number(CodigoEmpresa)
                             + QStringLiteral(" join uve on uveprocod = procod and estdispven = 'S' and uvetipo = 'P'"
                                              " join marcas on marcascod = promarcascod ");
        if (tipo == 1)
            sql = QStringLiteral("Select prodes as Descrição, uvedes as Embalagens, uvecodbar as CodBarras, Proref as "
                                 "Referencia")
                  + base + QStringLiteral("where procod = :0");
        else if (tipo == 2)
            sql = QStringLiteral("Select procod as Código, prodes as Descrição, uvedes as Embalagens, uvecodbar as "
                                 "CodBarras, Proref as Referencia")
                  + base + QStringLiteral("where prodes like :0 order by Descrição limit 100");
    });
    // Product, company and book lookups allow choosing several rows.
    LookupPro->MultiSelecao = true;
    LookupEmp = ff::liga(emp, kv::ProvedorFixo(QStringLiteral("select pardes as Descrição from emp join par on parcod = "
                                                          "empparcod where parcod =:0 "),
                                           QStringLiteral("select parcod as Código, pardes as Descricao from emp join "
                                                          "par on parcod = empparcod where cast(pardes as "
                                                          "varchar(254)) like :0 order by pardes")));
    LookupEmp->MultiSelecao = true;
    TCriadorLookup *lookupRca =
        ff::liga(rca, kv::ProvedorFixo(QStringLiteral("select pardes as Descrição from rca join par on parcod = rcaparcod "
                                                  "where parcod =:0 "),
                                   QStringLiteral("select parcod as Código, pardes as Descrição from rca join par on "
                                                  "parcod = rcaparcod where cast(pardes as varchar(254)) like :0 "
                                                  "order by pardes")));
    // The SQL is built through sqlLivro on each lookup, so the RCA and customer-group codes are
    // read then rather than at construction.
    LookupLP = ff::liga(lp, [this](QObject *, quint8 tipo, QString &sql) {
        if (tipo == 1 || tipo == 2)
            sql = sqlLivro(tipo);
    });
    LookupLP->MultiSelecao = true;

    // Only the button path clears the book, because that OnClick is the one replaced here.
    ff::esvaziaLivroAoEscolher(lookupRca, bbRCA, EditLPCod, EditLPDes);
    ff::esvaziaLivroAoEscolher(lookupGrupo, bbGrupoCli, EditLPCod, EditLPDes);
}

QString TFrameFormPrecoFiltros::sqlLivro(quint8 tipo) const
{
    // The join text goes between "from lp " and "where", so it must be empty or end in a space for
    // the statement to stay well formed.
    const QString filtro = kv::JuncaoLivrosDosClientes(ff::termo(EditRCACod), ff::termo(EditGrupoCliCod));
    if (tipo == 1)
        return QStringLiteral("select lpdes as Descrição from lp ") + filtro + QStringLiteral("where lpcod =:0 ");
    if (tipo == 2)
        return QStringLiteral("select lpcod as Código, lpdes as Descrição from lp ") + filtro
               + QStringLiteral("where cast(lpdes as varchar(254)) like :0 order by lpdes");
    // Any tipo other than 1 or 2 gets an empty statement.
    return {};
}

void TFrameFormPrecoFiltros::LimpaFiltros()
{
    // Only code and value edits are emptied here; the description boxes, dates, cbProd and
    // cbAlteracaoPreco keep what they hold.
    for (TEdit *e : {EditForn, EditFamCod, EditDepCod, EditSecpCod, EditCatCod, EditScatCod, EditProCod,
                     EditMarcaCod, EditUFSigla, EditLPCod, EditEmpCod, EditRCACod, EditGrupoCliCod, EditAppCod,
                     FrameValorMinMax1->EditVlIni, FrameValorMinMax1->EditVlFim})
        e->SetText(QString());
    CBQ->SetChecked(true);
    checkUltAltPreco->SetChecked(true);
    // Index 0 puts each combo back to its first item, which is "Sem Filtro" for cbCPA and cbCPB
    // and "Preço Atual" for cbPrecoCampo.
    for (TComboBox *c : {FrameValorMinMax1->cbFlag, cbPrecoCampo, cbCPOperador, cbCPA, cbCPB})
        c->SetItemIndex(0);
}

void TFrameFormPrecoFiltros::HabilitaFiltros(bool habilitar)
{
    // gbProduto is switched as a whole. The lists below switch single controls, giving description
    // boxes clInfoBk and code and date fields clWhite, while buttons and combos keep their colour.
    gbProduto->setEnabled(habilitar);
    HabilitarControles({EditForDes, EditFamDes, EditDepDes, EditSecpDes, EditCatDes, EditScatDes, EditProDes,
                        EditUveDes, EditMarcaDes, EditAppDes},
                       habilitar, clInfoBk);
    HabilitarControlesSemCor({bbForn, bbDepP, bbSec, bbCat, bbSCat, bbPro, bbMarca, bbApp, bbRCA, CBQ,
                              checkUltAltPreco, cbPrecoCampo, FrameValorMinMax1->cbFlag, cbCPOperador, cbCPA, cbCPB,
                              cbProd, cbAlteracaoPreco},
                             habilitar);
    HabilitarControles({EditForn, EditFamCod, EditDepCod, EditSecpCod, EditCatCod, EditScatCod, EditProCod,
                        EditMarcaCod, EditAppCod, EditUFSigla, FrameValorMinMax1->EditVlIni,
                        FrameValorMinMax1->EditVlFim, DTI_Prod, DTF_Prod, DTI_Preco, DTF_Preco, EditEmpCod, EditLPCod},
                       habilitar, clWhite);
}
