/*
 * Builds the list of commission rows for one representative category: a cached query of the active
 * rows of comissao, its typed fields, four calculated names looked up per row, and the update
 * statements that write comissao keyed by comisscod. Abre reloads the list for another category.
 * The global pointer is cleared by the destructor only when it still names this module.
 */
#include "commercial/commissions/TDMComissao.h"

#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"

#include <QStringList>

TDMComissao *DMComissao = nullptr;

namespace {

// Every column the screen writes; the key is the database's.
const char *const kColunas[] = {"comisssta",           "comisstipo",      "comisscatcomcod",  "comisscecod",
                                "comissempparcod",     "comissplpgcod",   "comissgrupoclicod", "comissgrupoclisigla",
                                "comissperccom",       "comisspercdesc",  "comisspercinter",   "comisspercded",
                                "comisspercmin",       "comisspercmax",   "comisscadusuparcod", "comisscadhorario",
                                "comissaltusuparcod",  "comissalthorario"};

} // namespace

TDMComissao::TDMComissao(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DMComissao"));
    kv::PreparaConsultaCache(QComissao, USComissao, DsComissao, "QComissao",
                             QStringLiteral("select * from comissao where comisscatcomcod = :0 and comisssta = 'A' "
                                            "order by comisscecod"));
    // The key is declared here and kept out of the written columns; DefineAtualizacao receives it
    // only as the key.
    kv::CampoCadastro(QComissao, QStringLiteral("comisscod"), ftInteger, 0, QStringLiteral("Código"), false);
    QStringList colunas;
    for (const char *c : kColunas) {
        const QString nome = QString::fromLatin1(c);
        // The type follows the column name. A name ending in cod is an integer (comissempparcod).
        // The flag, type and sigla columns are text of 10. A name ending in horario is a date-time
        // (comisscadhorario). The rest are floats (comissperccom).
        const bool inteiro = nome.endsWith(QLatin1String("cod"));
        const bool texto = nome == QLatin1String("comisssta") || nome == QLatin1String("comisstipo")
                           || nome == QLatin1String("comissgrupoclisigla");
        const bool horario = nome.endsWith(QLatin1String("horario"));
        kv::CampoCadastro(QComissao, nome,
                          inteiro ? ftInteger : texto ? ftString : horario ? ftDateTime : ftFloat,
                          texto ? 10 : 0, QString(), false);
        colunas << nome;
    }
    for (const char *f : {"comissperccom", "comisspercdesc", "comisspercinter", "comisspercded", "comisspercmin",
                          "comisspercmax"})
        QComissao.FieldByName(QString::fromLatin1(f))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    for (const char *c : {"cedes", "plpgdes", "gcdes", "empdes"})
        QComissao.AddField(QString::fromLatin1(c), ftString, fkCalculated, 254);
    // Each calculation runs up to four single-value queries, one per name whose code is set, so
    // every row calculated can cost four round trips to the database.
    QComissao.OnCalcFields = [](TDataSet *ds) {
        // A missing row, or no code (plan and group are optional), gives "".
        const auto nome = [ds](const char *campo, const char *sql, const char *codigo) {
            const TField *f = ds->FieldByName(QString::fromLatin1(codigo));
            ds->FieldByName(QString::fromLatin1(campo))
                ->SetAsString(f->IsNull() ? QString() : RetornaValor(QString::fromLatin1(sql), f->Value()).toString());
        };
        nome("cedes", "select cedes from ce where cecod=:0", "comisscecod");
        nome("plpgdes", "select plpgdes from plpg where plpgcod=:0", "comissplpgcod");
        nome("gcdes", "select cg_descricao from cliente_grupo where cg_codigo = :0", "comissgrupoclicod");
        nome("empdes", "select pardes from par where parcod=:0", "comissempparcod");
    };
    kv::DefineAtualizacao(USComissao, QStringLiteral("comissao"), colunas, {QStringLiteral("comisscod")});
}

TDMComissao::~TDMComissao()
{
    if (DMComissao == this)
        DMComissao = nullptr;
}

void TDMComissao::Abre(int categoriaRca)
{
    // Closing first lets the new category parameter apply when the query opens again.
    QComissao.Close();
    QComissao.Params[0].SetAsInteger(categoriaRca);
    QComissao.Open();
}
