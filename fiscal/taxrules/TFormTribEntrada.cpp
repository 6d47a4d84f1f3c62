/*
 * Edits entry tax rules per company, product and supplier on the shared rule-editor screen. The
 * master query lists suppliers linked to the session company. The rule query lists, for the
 * current supplier, each product it supplies with the stored tribentr values or empty ones. Seven
 * values are editable, each with a number check or a lookup. A row's write deletes by company,
 * product, supplier and operation, then upserts. MontaPesquisa binds the session company to both
 * statements, and ValoresRepetidos with ConfereValores define what a repeat copies and checks.
 */
#include "fiscal/taxrules/TFormTribEntrada.h"

#include "core/Sessao.h"
#include "core/TCriadorLookupGrid.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"

#include <optional>
#include <tuple>

TFormTribEntrada *FormTribEntrada = nullptr;

namespace {

// %1 goes right after the product join's condition. The rule list passes " and fpeprocod =
// procod"; the supplier list passes nothing, so its product joins cover every product the company
// stocks. The tribentr join has no operation condition.
const QString kJuncoesEntrada = QStringLiteral(
    " join est on estempparcod = fpeempparcod join pro on procod = estprocod%1 join depp on prodeppcod = deppcod"
    " join emp on empparcod = estempparcod left join tribentr on tribentrempparcod = estempparcod and"
    " tribentrprocod = procod and tribentrforparcod = fpeforparcod left join scat on proscatcod = scatcod"
    " left join cat on procatcod = catcod left join secp on prosecpcod = secpcod");

// Only the products the supplier supplies to the company.
const QString kSqlRegrasEntrada =
    QStringLiteral("select distinct parcod, procod, cast(prodes as varchar(120)) as prodes,"
                   " cast(cfopdes as varchar(50)) as cfopdes, cast(opnfdes as varchar(50)) as opnfdes,"
                   " cast(csttributacao as varchar(50)) as csttributacao, tribentr.*,"
                   " cast(case when tribentrprocod is not null then 'S' else 'N' end as varchar(1)) as presente,"
                   " cast('N' as varchar(1)) as alterado from par join fpe on fpeforparcod = parcod")
        .append(kJuncoesEntrada.arg(QStringLiteral(" and fpeprocod = procod")))
        .append(QStringLiteral(" left join cfop on cfopcod = tribentrcfopcod left join cst on cstcod = tribentrcsticms"
                               " left join opnf on tribentropnfcod = opnfcod where estempparcod = :empresa"));

// Each supplier is listed once for the session company bound to :empresa.
const QString kSqlFornecedores =
    QStringLiteral("select distinct parcod, pardes, parfan from par join fpe on fpeforparcod = parcod")
        .append(kJuncoesEntrada.arg(QString()))
        .append(QStringLiteral(" where estempparcod = :empresa"));

// The code statements take the code in :0, and the search statements take a LIKE pattern on the
// description. Operations and CFOPs are limited to nature 'E'.
const QString kOpnfEntradaCodigo =
    QStringLiteral("select Cast(opnfdes as varchar(200)) from opnf where opnfcod=:0 and opnfnat='E'");
const QString kOpnfEntradaBusca = QStringLiteral(
    "select opnfcod,Cast(opnfdes as varchar(200)) from opnf where opnfdes like :0 and opnfnat='E' order by opnfdes");
const QString kCfopRegraCodigo =
    QStringLiteral("select Cast(cfopdes as varchar(200)) from cfop where cfopcod=:0 and cfopnat='E'");
const QString kCfopRegraBusca = QStringLiteral(
    "select cfopcod,Cast(cfopdes as varchar(200)) from cfop where cfopdes like :0 and cfopnat='E' order by cfopdes");
const QString kCstRegraCodigo =
    QStringLiteral("select cast(csttributacao as varchar(254)) as Descricao from cst where cstcod=:0");
const QString kCstRegraBusca = QStringLiteral("select cstcod as CST,cast(csttributacao as varchar(254)) AS Descricao from "
                                              "cst where csttributacao like :0 order by cstcod,csttributacao;");

// The seven editable columns, given both to the editor and to the grid.
const QStringList kValoresEntrada = {QStringLiteral("tribentropnfcod"),      QStringLiteral("tribentraliqicms"),
                                     QStringLiteral("tribentraliqicmsenef"), QStringLiteral("tribentraliqicmsst"),
                                     QStringLiteral("tribentriva"),          QStringLiteral("tribentrcfopcod"),
                                     QStringLiteral("tribentrcsticms")};

QVariant valor(const TDataSet &r, const char *campo)
{
    return r.FieldByName(QLatin1String(campo))->Value();
}

} // namespace

TFormTribEntrada::TFormTribEntrada(QWidget *parent)
    : TelaEditorRegras(parent, QStringLiteral("FormTribEntrada"), QStringLiteral("TRIBUTAÇÃO DE ENTRADA[v23.09.13.01]"),
                       QStringLiteral("Tributação de Entrada"))
{
    m_textos.desistir = QStringLiteral("Tem certeza que deseja desistir dessa operação?");
    m_textos.repeteLinhas = QStringLiteral("Tem certeza que deseja repetir os valores desse estado para os demais estados?");
    m_textos.repeteMestres =
        QStringLiteral("Tem certeza que deseja repetir os valores desse Fornecedor para os demais Fornecedores?");
    m_textos.sucesso = QStringLiteral("Tributação de Entrada atualizada com sucesso!");
    m_textos.teclaControle = QStringLiteral("Ctrl pressionado executa para todos os fornecedores selecionados");
    m_textos.sairNaEdicao = false;
    m_textos.travaFiltros = false;
    tbSelecionar->SetName(QStringLiteral("tbSelecionar"));

    using kv::FiltroTrib;
    CriaFiltros({FiltroTrib::Fornecedor, FiltroTrib::Departamento, FiltroTrib::Secao, FiltroTrib::Categoria,
                 FiltroTrib::Subcategoria, FiltroTrib::Comissao, FiltroTrib::Aplicacao, FiltroTrib::Produto},
                true);

    QForn.SetName(QStringLiteral("QForn"));
    GradeMestre->SetName(QStringLiteral("DBGridForn"));
    for (const auto &[campo, titulo, largura] : {std::tuple{"parcod", "Código", 60}, std::tuple{"pardes", "Razão", 160},
                                                  std::tuple{"parfan", "Fantasia", 140}}) {
        TColumn *c = GradeMestre->AddColumn(QLatin1String(campo));
        c->Title()->SetCaption(QString::fromUtf8(titulo));
        c->SetWidth(largura);
    }

    struct CampoRegra {
        const char *nome;
        TFieldType tipo;
        int tamanho;
        const char *rotulo;
    };
    for (const CampoRegra &c : {CampoRegra{"tribentropnfcod", ftInteger, 0, "OPNF"},
                                CampoRegra{"tribentraliqicms", ftFloat, 0, "Alíq ICMS"},
                                CampoRegra{"tribentraliqicmsenef", ftFloat, 0, "Alíq ICMS Benef."},
                                CampoRegra{"tribentraliqicmsst", ftFloat, 0, "Alíq ICMS ST"},
                                CampoRegra{"tribentriva", ftFloat, 0, "IVA"},
                                CampoRegra{"tribentrcfopcod", ftInteger, 0, "CFOP"},
                                CampoRegra{"tribentrcsticms", ftString, 4, "CST"}, CampoRegra{"opnfdes", ftString, 50, ""},
                                CampoRegra{"cfopdes", ftString, 50, ""}, CampoRegra{"csttributacao", ftString, 50, ""}}) {
        TField *f = QTribUF.AddField(QLatin1String(c.nome), c.tipo, fkData, c.tamanho);
        // An empty label marks a description field: it gets no display label and no number check.
        // Numeric fields with a label refuse invalid numbers under it.
        if (*c.rotulo) {
            f->SetDisplayLabel(QString::fromUtf8(c.rotulo));
            if (c.tipo != ftString)
                kv::RecusaNumeroInvalido(f, f->DisplayLabel());
        }
    }

    kv::EditorRegras::Configuracao cfg;
    cfg.campoMestre = QStringLiteral("parcod");
    cfg.campoMestreRegra = QStringLiteral("parcod");
    cfg.editaveis = kValoresEntrada;
    cfg.camposLinha = {QStringLiteral("procod")};
    // Descriptions are cleared when their code is missing. presente looks only at the ICMS rate,
    // CFOP and CST. Example: rate 0, no CFOP and CST "00" give 'S' and clear cfopdes; all three
    // empty give 'N'.
    cfg.AoPostar = [](TDataSet &r) {
        const bool cfop = r.FieldByName(QStringLiteral("tribentrcfopcod"))->AsInteger() > 0;
        const bool cst = !r.FieldByName(QStringLiteral("tribentrcsticms"))->AsString().isEmpty();
        if (!cfop)
            r.FieldByName(QStringLiteral("cfopdes"))->Clear();
        if (!cst)
            r.FieldByName(QStringLiteral("csttributacao"))->Clear();
        const bool aliquota = r.FieldByName(QStringLiteral("tribentraliqicms"))->AsDecimal() > kv::Decimal();
        r.FieldByName(QStringLiteral("presente"))
            ->SetAsString(aliquota || cfop || cst ? QStringLiteral("S") : QStringLiteral("N"));
    };
    // A rule is the company's, the product's and the supplier's under one
    // operation, as the entry of invoices records and reads it: a row
    // writes over the rule it was loaded with (or, without one, over the
    // operation typed), and the product's rules of other operations stay.
    cfg.sqlExclui = QStringLiteral("delete from tribentr where tribentrempparcod = :0 and tribentrprocod = :1 and "
                                   "tribentrforparcod = :2 and tribentropnfcod = :3");
    cfg.sqlInclui = QStringLiteral(
        "insert into tribentr (tribentrempparcod,tribentrprocod,tribentrforparcod,tribentraliqicms ,tribentrcfopcod "
        ",tribentrcsticms, tribentraliqicmsst, tribentriva, tribentropnfcod, tribentraliqicmsenef) values "
        "(:0,:1,:2,:3,:4,:5,:6,:7,:8,:9) on conflict (tribentrempparcod, tribentrprocod, tribentrforparcod, "
        "tribentropnfcod) do update set tribentraliqicms = excluded.tribentraliqicms, tribentrcfopcod = "
        "excluded.tribentrcfopcod, tribentrcsticms = excluded.tribentrcsticms, tribentraliqicmsst = "
        "excluded.tribentraliqicmsst, tribentriva = excluded.tribentriva, tribentraliqicmsenef = "
        "excluded.tribentraliqicmsenef");
    // Example: a row loaded with operation 5 and changed to 7 deletes the rule under 5, then
    // inserts under 7. A row with no stored operation deletes under the one typed.
    cfg.ValoresExclui = [](const TDataSet &r) {
        const TField *operacao = r.FieldByName(QStringLiteral("tribentropnfcod"));
        const QVariant gravada = operacao->OldValue();
        return QVariantList{CodigoEmpresa, valor(r, "procod"), valor(r, "parcod"),
                            gravada.isNull() ? QVariant(operacao->AsInteger()) : gravada};
    };
    // A changed row is stored even with every value empty; no CFOP is null,
    // no operation 0.
    cfg.ValoresInclui = [](const TDataSet &r) -> std::optional<QVariantList> {
        // No case returns nullopt. The values follow the insert columns :0 to :9, with the session
        // company first.
        const int cfop = r.FieldByName(QStringLiteral("tribentrcfopcod"))->AsInteger();
        return QVariantList{CodigoEmpresa,
                            valor(r, "procod"),
                            valor(r, "parcod"),
                            valor(r, "tribentraliqicms"),
                            cfop > 0 ? QVariant(cfop) : QVariant(),
                            valor(r, "tribentrcsticms"),
                            valor(r, "tribentraliqicmsst"),
                            valor(r, "tribentriva"),
                            r.FieldByName(QStringLiteral("tribentropnfcod"))->AsInteger(),
                            valor(r, "tribentraliqicmsenef")};
    };
    CriaEditor(QStringLiteral("Fornecedores"), std::move(cfg));

    struct ColunaRegra {
        const char *campo;
        const char *titulo;
        int largura;
        const QString *porCodigo;
        const QString *busca;
        const char *descricao;
    };
    for (const ColunaRegra &c : {
             ColunaRegra{"prodes", "Descrição Produto", 200, nullptr, nullptr, nullptr},
             ColunaRegra{"tribentropnfcod", "OPNF", 50, &kOpnfEntradaCodigo, &kOpnfEntradaBusca, "opnfdes"},
             ColunaRegra{"opnfdes", "Descrição OPNF", 140, nullptr, nullptr, nullptr},
             ColunaRegra{"tribentraliqicms", "Alíq ICMS", 70, nullptr, nullptr, nullptr},
             ColunaRegra{"tribentraliqicmsenef", "Alíq ICMS Benef.", 110, nullptr, nullptr, nullptr},
             ColunaRegra{"tribentraliqicmsst", "Alíq ICMS ST", 90, nullptr, nullptr, nullptr},
             ColunaRegra{"tribentriva", "IVA", 60, nullptr, nullptr, nullptr},
             ColunaRegra{"tribentrcfopcod", "CFOP", 50, &kCfopRegraCodigo, &kCfopRegraBusca, "cfopdes"},
             ColunaRegra{"cfopdes", "Descriçao CFOP", 140, nullptr, nullptr, nullptr},
             ColunaRegra{"tribentrcsticms", "CST", 50, &kCstRegraCodigo, &kCstRegraBusca, "csttributacao"},
             ColunaRegra{"csttributacao", "Descrição CST", 140, nullptr, nullptr, nullptr},
         }) {
        TColumn *coluna = DBGridTribUF->AddColumn(QLatin1String(c.campo));
        coluna->Title()->SetCaption(QString::fromUtf8(c.titulo));
        coluna->SetWidth(c.largura);
        // Only columns with code statements get a lookup. Each lambda copies both statements by
        // value. Type 1 uses the code statement, any other type the search statement, and the
        // named description field is filled.
        if (c.porCodigo)
            LookupsGrade->AdicionarColuna(
                coluna,
                [porCodigo = *c.porCodigo, busca = *c.busca](QObject *, int, quint8 tipo, QString &sql) {
                    sql = tipo == 1 ? porCodigo : busca;
                },
                {QTribUF.FieldByName(QLatin1String(c.descricao))});
    }
    DefineColunasEditaveis(kValoresEntrada);
    // Clicking a column title runs LocalizaNaColuna on that column.
    DBGridTribUF->OnTitleClick = [](TColumn *c) { LocalizaNaColuna(c); };
}

TFormTribEntrada::~TFormTribEntrada() = default;

bool TFormTribEntrada::PodeAlterar() const
{
    // Editing is allowed only once the supplier list is open.
    return QForn.Active();
}

void TFormTribEntrada::MontaPesquisa(kv::ComandoComValores &mestre, kv::ComandoComValores &regras)
{
    // The same product filter conditions are added to both statements. Item 0 of the situation
    // keeps products without a stored rule, item 1 keeps those with one, and any other item adds
    // no condition.
    const std::vector<kv::CondicaoPesquisa> condicoes = Filtros->Condicoes(kv::LinhasDoProduto());
    QString situacao;
    if (RGSituacao->ItemIndex() == 0)
        situacao = QStringLiteral(" and (tribentrprocod is null or tribentrprocod = 0) ");
    else if (RGSituacao->ItemIndex() == 1)
        situacao = QStringLiteral(" and tribentrprocod > 0                        ");
    mestre = {kSqlFornecedores + situacao, {CodigoEmpresa}};
    regras = {kSqlRegrasEntrada + situacao, {CodigoEmpresa}};
    kv::AcrescentaCondicoes(mestre, condicoes);
    kv::AcrescentaCondicoes(regras, condicoes);
    mestre.sql += QStringLiteral(" order by parcod");
    regras.sql += QStringLiteral(" order by procod");
}

std::vector<std::pair<QString, QVariant>> TFormTribEntrada::ValoresRepetidos()
{
    // The ICMS rate, the CFOP and the CST, each with its description; a CFOP
    // below 1 is repeated as none.
    const int cfop = QTribUF.FieldByName(QStringLiteral("tribentrcfopcod"))->AsInteger();
    // Values are read from the current rule row. The operation, the ST and benefit rates and the
    // IVA are never repeated. Example: CFOP 0 repeats as null code and null description.
    return {{QStringLiteral("tribentraliqicms"), valor(QTribUF, "tribentraliqicms")},
            {QStringLiteral("tribentrcfopcod"), cfop >= 1 ? QVariant(cfop) : QVariant()},
            {QStringLiteral("cfopdes"), cfop >= 1 ? valor(QTribUF, "cfopdes") : QVariant()},
            {QStringLiteral("tribentrcsticms"), valor(QTribUF, "tribentrcsticms")},
            {QStringLiteral("csttributacao"), valor(QTribUF, "csttributacao")}};
}

bool TFormTribEntrada::ConfereValores(const std::vector<std::pair<QString, QVariant>> &valores)
{
    // The CFOP is checked first. The CST is checked only if the CFOP passes, each against its code
    // statement.
    return ConfereCodigo(valores, QStringLiteral("tribentrcfopcod"), QStringLiteral("CFOP"), kCfopRegraCodigo)
           && ConfereCodigo(valores, QStringLiteral("tribentrcsticms"), QStringLiteral("CST"), kCstRegraCodigo);
}
