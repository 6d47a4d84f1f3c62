#include "ecf/base/TextoECF.h"

#include "platform/util/BaseException.h"

#include <vector>

QString MensagemDeECF(const std::exception &e)
{
    if (const auto *b = dynamic_cast<const kv::BaseException *>(&e))
        return b->message();
    return QString::fromUtf8(e.what());
}

QString FormataECF(const QString &mascara, std::initializer_list<QVariant> argumentos)
{
    const std::vector<QVariant> args(argumentos);
    size_t proximo = 0;
    QString r;
    for (qsizetype i = 0; i < mascara.size(); ++i) {
        const QChar c = mascara.at(i);
        if (c != u'%') {
            r += c;
            continue;
        }
        if (i + 1 >= mascara.size())
            return mascara;
        const QChar tipo = mascara.at(++i);
        if (tipo == u'%') {
            r += u'%';
            continue;
        }
        if (proximo >= args.size())
            return mascara;
        const QVariant &v = args[proximo++];
        const bool numero = v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong
                            || v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::ULongLong;
        if (tipo == u'd' && numero)
            r += QString::number(v.toLongLong());
        else if (tipo == u's' && v.typeId() == QMetaType::QString)
            r += v.toString();
        else
            return mascara;
    }
    return r;
}
