#include "core/SqlHelpers.h"
#include "core/DataServidor.h"

#include "core/Sessao.h"
#include "platform/db/PrimeiraLinha.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(kvSql, "kelvora.sql")

namespace sqlhelpers_impl {

bool hasGuiCursor()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

// Binds the routines' one parameter argument: a list fills parameters 0, 1
// ... (an element beyond the statement's parameters raises), any other
// value goes to parameter 0 when there is one.
void bind(TQuery &q, const QVariant &params)
{
    if (!params.isValid())
        return;
    const int type = params.typeId();
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        const QVariantList list = params.toList();
        for (int i = 0; i < list.size(); ++i)
            q.Params[i].SetValue(list[i]);
    } else if (q.ParamCount() > 0) {
        q.Params[0].SetValue(params);
    }
}

void prepare(TQuery &q, const QString &sql, const QVariant &params)
{
    q.SetDatabase(vuzov);
    q.SQL.SetText(sql);
    bind(q, params);
}

// For the routines that read the first row only: a plain select is sent so
// that the server stops there (a statement matching a million rows would
// otherwise be produced, carried and read whole); anything else as written.
void preparePrimeiraLinha(TQuery &q, const QString &sql, const QVariant &params)
{
    const QString primeira = kv::firstRowStatement(sql);
    prepare(q, primeira.isEmpty() ? sql : primeira, params);
}

// What a statement that writes is said to write, from its first word: "na
// tabela" and the table of an insert, update or delete; empty for a read.
QString gravacaoDoComando(const QString &sql)
{
    static const QRegularExpression comando(
        QStringLiteral(R"(\A\s*(?:insert\s+into|update(?:\s+only)?|delete\s+from(?:\s+only)?)\s+)"
                       R"(([A-Za-z_][A-Za-z0-9_.]*))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = comando.match(sql);
    return m.hasMatch() ? QStringLiteral("na tabela ") + m.captured(1) : QString();
}

// Opens the dataset; a failure raises the uniform message with the server's
// own text: "Erro ao gravar" and what it writes for a statement that writes
// (`gravacao`, or what its first word says), "Erro na abertura da tabela"
// for a read. The statement that `texto` gives (called only then) goes to
// the log, not to the user: it means nothing to him and shows the
// database's inner names.
template <typename Texto>
void abreComMensagem(TDataSet *dataSet, Texto texto, const QString &gravacao = QString())
{
    const bool cursor = hasGuiCursor();
    if (cursor)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        dataSet->Open();
    } catch (const kv::BaseException &e) {
        if (cursor)
            QGuiApplication::restoreOverrideCursor();
        const QString comando = texto();
        qCWarning(kvSql).noquote() << e.message() << "\n" << comando;
        const QString escrita = gravacao.isEmpty() ? gravacaoDoComando(comando) : gravacao;
        throw Exception((escrita.isEmpty() ? QStringLiteral("Erro na abertura da tabela")
                                           : QStringLiteral("Erro ao gravar ") + escrita)
                        + QStringLiteral("\n\n") + e.message());
    } catch (...) {
        if (cursor)
            QGuiApplication::restoreOverrideCursor();
        throw;
    }
    if (cursor)
        QGuiApplication::restoreOverrideCursor();
}

// What stands for NULL in RetornaValor, by the column's type.
QVariant nullDefault(TFieldType type)
{
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
    case ftFmtMemo:
    case ftBlob:
        return QString(QLatin1String(""));
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftBytes:
        return 0;
    case ftLargeint:
        return qlonglong(0);
    case ftFloat:
    case ftCurrency:
        return kv::Decimal().toVariant();
    case ftBoolean:
        return false;
    case ftDate:
        return QDate(1500, 1, 1);
    case ftTime:
        return QTime(0, 0, 0);
    case ftDateTime:
        return QDateTime(QDate(1500, 1, 1), QTime(0, 0));
    default:
        return QVariant();
    }
}

QVariant valueOrDefault(const TField *f)
{
    QVariant v = f->Value();
    return v.isNull() ? nullDefault(f->DataType()) : v;
}

QVariant primeiraLinha(const QString &sql, const QVariant &params, const QString &gravacao)
{
    TQuery q;
    preparePrimeiraLinha(q, sql, params);
    // The log quotes the statement as the caller wrote it.
    abreComMensagem(
        &q,
        [&] {
            TQuery escrita;
            escrita.SQL.SetText(sql);
            return escrita.Text();
        },
        gravacao);
    const int n = q.FieldCount();
    if (n == 1)
        return valueOrDefault(q.Fields()[0]);
    QVariantList values;
    values.reserve(n);
    for (TField *f : q.Fields())
        values.append(valueOrDefault(f));
    return values;
}

} // namespace sqlhelpers_impl

using namespace sqlhelpers_impl;

QVariant RetornaValor(const QString &sql, const QVariant &params)
{
    return primeiraLinha(sql, params, QString());
}

namespace kv {

QVariant GravaRetornando(const QString &gravacao, const QString &sql, const QVariant &params)
{
    return primeiraLinha(sql, params, gravacao);
}

} // namespace kv

bool ExisteRegistro(const QString &sql, const QVariant &params)
{
    TQuery q;
    preparePrimeiraLinha(q, sql, params);
    q.Open();
    return !q.IsEmpty();
}

void ExecutaSQL(const QString &sql, const QVariant &params)
{
    TQuery q;
    prepare(q, sql, params);
    q.ExecSQL();
}

void GravaNaTransacao(const std::function<void()> &grava)
{
    TDatabase *db = vuzov;
    const bool propria = !db->InTransaction();
    if (propria)
        db->StartTransaction();
    try {
        grava();
        if (propria)
            db->Commit();
    } catch (...) {
        if (propria && db->InTransaction())
            db->Rollback();
        throw;
    }
}

std::unique_ptr<TQuery> AbreConsulta(const QString &sql, const QVariant &params)
{
    auto q = std::make_unique<TQuery>();
    prepare(*q, sql, params);
    q->Open();
    return q;
}

bool AbreTabela(TDataSet *dataSet)
{
    if (dataSet->Active())
        return true;
    abreComMensagem(dataSet, [dataSet] {
        const auto *query = dynamic_cast<const TQuery *>(dataSet);
        return query ? query->Text() : QString();
    });
    return true;
}

QString EscapaLike(const QString &texto)
{
    QString r;
    r.reserve(texto.size() + 4);
    for (const QChar c : texto) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            r += QLatin1Char('\\');
        r += c;
    }
    return r;
}

QDateTime DataHoraServidor()
{
    TQuery q;
    q.SetDatabase(vuzov);
    // The session's wall clock (its zone is the company's), not the
    // workstation's: "today" is the day the documents are dated with.
    q.SQL.SetText(QStringLiteral("select cast(now() as timestamp) as data;"));
    q.Open();
    return q.FieldByName(QStringLiteral("data"))->AsDateTime();
}

QDate DataServidor()
{
    if (!vuzov || !vuzov->Connected())
        return QDate::currentDate();
    return DataHoraServidor().date();
}

QVariant EmpresaAtual()
{
    return CodigoEmpresa;
}

QVariant FuncionarioUsuario()
{
    return RetornaValor(QStringLiteral("Select usufunparcod from usu where usulogin = :0"), LoginUsuario);
}

QString NomeEmpresa()
{
    return RetornaValor(QStringLiteral("Select pardes from par where parcod = :0"), EmpresaAtual()).toString();
}

QString FantasiaEmpresa()
{
    return RetornaValor(QStringLiteral("Select parfan from par where parcod = :0"), EmpresaAtual()).toString();
}

QString ValorSQL(const kv::Decimal &value)
{
    return value.format(u"#.0000", QLatin1Char('.'));
}

QString ValorSQL(double value)
{
    return ValorSQL(kv::Decimal::fromDouble(value));
}
